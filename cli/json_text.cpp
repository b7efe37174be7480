#include "json_text.h"

#include <cstdio>

#include "utf8.h"

namespace {

void AppendEscape(std::string& out, unsigned code)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    out += escape;
}

// One byte below 0x80: quote and backslash escaped, control bytes and DEL as \u escapes.
void AppendAscii(std::string& out, unsigned char byte)
{
    if (byte == '"' || byte == '\\') {
        out += '\\';
        out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
        AppendEscape(out, byte);
    } else {
        out += static_cast<char>(byte);
    }
}

// Python's os.fsdecode turns a byte that is not UTF-8 into the lone surrogate U+DC00 + byte.
constexpr unsigned kUndecodableByteBase = 0xDC00;

}  // namespace

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Loaded names hold only 32..127, so this is mainly DEL; other bytes would not be UTF-8
        // on their own, so they are escaped as the code point of the same value.
        if (byte >= 0x80)
            AppendEscape(out, byte);
        else
            AppendAscii(out, byte);
    }
    out += '"';
    return out;
}

std::string JsonFileName(std::string_view name)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x80) {
            AppendAscii(out, byte);
            ++i;
        } else if (const std::size_t length = Utf8SequenceLength(name.substr(i)); length != 0) {
            out.append(name.substr(i, length));
            i += length;
        } else {
            AppendEscape(out, kUndecodableByteBase + byte);
            ++i;
        }
    }
    out += '"';
    return out;
}
