// What the program was asked to do by its arguments. Everything after the program's name is one
// module path, as the shell hands it over; only a lone --help, --version or --demo is an option.
// This is decided before any window system is touched, so that --help and --version work
// without a display.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Run, Help, Version, Demo };

    Action action = Action::Run;
    std::string text;  // the whole text after the program's name, arguments joined by one space
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]

// The path to open, made from the command line's text: a pair of double quotes around it is
// removed and a relative path is taken from the current folder. Empty text gives an empty path.
std::string CommandLinePath(const std::string& text, const std::string& currentDir);

// Absolute and without "." and ".." parts, as every path the document sees.
std::string FullPath(const std::string& path, const std::string& currentDir);

const char* HelpText();
