#include "messages.h"

#include <cstdio>
#include <cstring>

void PrintError(std::string_view subject, std::string_view cause)
{
    std::string line(kProgramName);
    if (!subject.empty()) {
        line += ": ";
        line += subject;
    }
    line += ": ";
    line += cause;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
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
    line += " --help')\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string OsErrorText(int osError)
{
    return std::strerror(osError);
}
