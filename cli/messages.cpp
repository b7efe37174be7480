#include "messages.h"

#include <cstdio>
#include <cstring>

namespace {

// A file name may hold a line break or other control bytes; written raw they would split the
// one-line message or move the terminal's cursor, so they are shown as escapes.
void WriteLine(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string line;
    line.reserve(text.size() + 1);
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7F) {
            line += static_cast<char>(c);
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\t') {
            line += "\\t";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line += "\\x";
            line += kHex[c >> 4];
            line += kHex[c & 15];
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void PrintError(std::string_view subject, std::string_view cause)
{
    std::string line(kProgramName);
    if (!subject.empty()) {
        line += ": ";
        line += subject;
    }
    line += ": ";
    line += cause;
    WriteLine(line);
}

void PrintUsageError(std::string_view command, std::string_view cause)
{
    std::string line(kProgramName);
    if (!command.empty()) {
        line += ' ';
        line += command;
    }
    line += ": ";
    line += cause;
    line += " (see '";
    line += kProgramName;
    if (!command.empty()) {
        line += ' ';
        line += command;
    }
    line += " --help')";
    WriteLine(line);
}

std::string OsErrorText(int osError)
{
    return std::strerror(osError);
}
