#include "command_line.h"

#include <filesystem>

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    if (args.size() == 1 && args[0] == "--help")
        line.action = CommandLine::Action::Help;
    else if (args.size() == 1 && args[0] == "--version")
        line.action = CommandLine::Action::Version;
    else if (args.size() == 1 && args[0] == "--demo")
        line.action = CommandLine::Action::Demo;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i)
            line.text += ' ';
        line.text += args[i];
    }
    return line;
}

std::string FullPath(const std::string& path, const std::string& currentDir)
{
    if (path.empty())
        return {};
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::path(currentDir) / p;
    std::string full = p.lexically_normal().string();
    // "dir/" and "dir/." keep a trailing separator after normalising; the folder is meant.
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    return full;
}

std::string CommandLinePath(const std::string& text, const std::string& currentDir)
{
    std::string path = text;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    return FullPath(path, currentDir);
}

const char* HelpText()
{
    return "Usage: zorbu [FILE]\n"
           "Plays an Amiga tracker module (.MOD) in a window.\n"
           "\n"
           "  FILE       the module to open; everything after the program's name is taken as\n"
           "             one path, so a name with spaces needs no quotes\n"
           "  --demo     open the demo song that comes with the player\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Settings are kept in zorbu.INI in the user's configuration folder.\n";
}
