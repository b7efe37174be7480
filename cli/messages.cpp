#include "messages.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

// Standard error's lines and its status line, written whole under one lock so that lines of
// several threads never mix.
std::mutex g_stderrLock;
std::string g_statusLine;  // empty: none shown

constexpr const char* kClearLine = "\r\x1b[K";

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
    const std::lock_guard<std::mutex> hold(g_stderrLock);
    if (!g_statusLine.empty()) {
        line.insert(0, kClearLine);
        line += g_statusLine;
    }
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

void ShowStatusLine(std::string_view text)
{
    static const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    if (!onTerminal || text.empty())
        return;
    const std::lock_guard<std::mutex> hold(g_stderrLock);
    g_statusLine = text;
    const std::string line = kClearLine + g_statusLine;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void EndStatusLine()
{
    const std::lock_guard<std::mutex> hold(g_stderrLock);
    if (g_statusLine.empty())
        return;
    g_statusLine.clear();
    std::fputs("\n", stderr);
    std::fflush(stderr);
}

std::string OsErrorText(int osError)
{
    return std::strerror(osError);
}
