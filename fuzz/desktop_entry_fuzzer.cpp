// Fuzz target: arbitrary bytes as the executable's path, which start-up writes into the desktop
// entry of the document type, and as the text of a command line, which becomes the path opened.
//
// An entry is either refused or valid: UTF-8 text of "Key=Value" lines whose Exec value, read
// back by the freedesktop.org Desktop Entry rules (string escapes, then quoting, then field
// codes) by the tests' reader, gives exactly the executable's path and the file field code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "desktop_association.h"
#include "desktop_entry_reader.h"

namespace {

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

bool ValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

void CheckEntry(const std::string& exePath, const std::string& entry)
{
    Require(ValidUtf8(entry), "an entry is UTF-8");
    Require(!entry.empty() && entry.back() == '\n', "an entry ends with a line break");
    std::size_t at = 0;
    bool first = true;
    int execLines = 0;
    while (at < entry.size()) {
        const std::size_t end = entry.find('\n', at);
        const std::string_view line(entry.data() + at, end - at);
        at = end + 1;
        for (char c : line)
            Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no control character inside a line");
        if (first) {
            Require(line == "[Desktop Entry]", "the entry starts with its group");
            first = false;
            continue;
        }
        const std::size_t eq = line.find('=');
        Require(eq != std::string_view::npos && eq > 0, "every other line is Key=Value");
        // A key may name the language of its value: Key[locale], the locale as lang_COUNTRY.
        std::string_view key = line.substr(0, eq);
        if (const std::size_t open = key.find('['); open != std::string_view::npos) {
            Require(open > 0 && key.back() == ']' && key.size() > open + 2, "a localised key is Key[locale]");
            for (char c : key.substr(open + 1, key.size() - open - 2))
                Require((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_', "a locale is lang_COUNTRY");
            key = key.substr(0, open);
        }
        for (char c : key)
            Require((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-',
                    "keys are of letters, digits and '-'");
        if (line.substr(0, eq) != "Exec")
            continue;
        ++execLines;
        const std::optional<std::string> value = desktopentry::UnescapeString(line.substr(eq + 1));
        Require(value.has_value(), "Exec holds only valid string escapes");
        const auto args = desktopentry::SplitExec(*value);
        Require(args.has_value(), "Exec follows the quoting rules");
        Require(args->size() == 2, "Exec is the program and one field code");
        Require(!(*args)[0].isFileField && (*args)[0].text == exePath, "Exec names exactly the executable");
        Require((*args)[1].isFileField, "Exec passes the file");
    }
    Require(execLines == 1, "one Exec line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string exePath = text.empty() || text.front() == '/' ? text : "/" + text;
    if (const std::optional<std::string> entry = BuildDocumentTypeEntry(exePath, "zorbu"))
        CheckEntry(exePath, *entry);
    else
        Require(!ValidUtf8(exePath) || exePath.find_first_of(std::string_view("\0\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f", 30)) !=
                                             std::string::npos || exePath.empty(),
                "only a path that no entry can hold is refused");

    // The command line's text as the path to open.
    const std::string full = CommandLinePath(text, "/home/user/music");
    Require(full.empty() == (text.empty() || text == "\"\""), "only an empty text gives no path");
    if (!full.empty()) {
        Require(full.front() == '/', "the path to open is absolute");
        Require(FullPath(full, "/elsewhere") == full, "an absolute path stays as it is");
    }
    return 0;
}
