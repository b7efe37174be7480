// What the program was asked to do by its arguments, decided before any window system is touched
// so that --help and --version work without a display.
//
// Options come first: --help (-h) and --version win over everything else, --demo puts the demo
// song in front of the paths, --new-window opts out of handing the paths to a window that is
// already open, and "--" ends the options; any other argument that starts with "-" (a lone "-"
// aside) is refused. What follows is the modules to open: a shell hands a name with spaces over
// as several arguments, so when the arguments joined by single spaces name a file (or folder)
// that exists, that is the one path; otherwise each argument is a path of its own.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Run, Help, Version, UnknownOption };

    Action action = Action::Run;
    bool bDemo = false;              // --demo: the demo song plays first
    bool bNewWindow = false;         // --new-window: this window serves itself alone
    std::vector<std::string> paths;  // the arguments after the options, as given
    std::string unknown;             // the option refused (Action::UnknownOption)
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]

// The paths to open, absolute, in order (see above). A pair of double quotes around a path is
// removed, as the desktop's older launchers quote a name with spaces.
std::vector<std::string> CommandLinePaths(const std::vector<std::string>& args, const std::string& currentDir);

// The path to open, made from one text: a pair of double quotes around it is removed and a
// relative path is taken from the current folder. Empty text gives an empty path.
std::string CommandLinePath(const std::string& text, const std::string& currentDir);

// Absolute and without "." and ".." parts, as every path the document sees.
std::string FullPath(const std::string& path, const std::string& currentDir);

const char* HelpText();
// The help's first line, its usage, which an unknown option is answered with.
std::string UsageLine();
