#include "command_line.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr char kHelp[] =
    "Usage: zorbu [--new-window] [--demo] [--] [FILE|FOLDER]...\n"
    "Plays Amiga tracker modules (.MOD) in a window.\n"
    "\n"
    "  FILE, FOLDER  modules to play one after another: the first starts at once, the others\n"
    "                are queued; a folder gives the modules in it, in name order. When the\n"
    "                arguments together name one file, as a name with spaces typed without\n"
    "                quotes does, that file is meant\n"
    "  --new-window  open a window of its own even when one is open already; without it\n"
    "                the files go to the open window, which plays or queues them\n"
    "  --demo        play the demo song that comes with the player, before any FILE\n"
    "  --            what follows is a path, even if it starts with -\n"
    "  -h, --help    show this text and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Settings and the queue are kept in zorbu.INI in the user's configuration folder.\n";

bool IsOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    std::size_t first = 0;
    for (; first < args.size() && IsOption(args[first]); ++first) {
        const std::string& arg = args[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            CommandLine answer;
            answer.action = arg == "--version" ? CommandLine::Action::Version : CommandLine::Action::Help;
            return answer;
        }
        if (arg == "--demo")
            line.bDemo = true;
        else if (arg == "--new-window")
            line.bNewWindow = true;
        else if (line.action == CommandLine::Action::Run) {
            // Kept going: a --help further on still answers with the help.
            line.action = CommandLine::Action::UnknownOption;
            line.unknown = arg;
        }
    }
    line.paths.assign(args.begin() + static_cast<std::ptrdiff_t>(first), args.end());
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

std::vector<std::string> CommandLinePaths(const std::vector<std::string>& args, const std::string& currentDir)
{
    std::vector<std::string> paths;
    if (args.size() > 1) {
        std::string text = args[0];
        for (std::size_t i = 1; i < args.size(); ++i)
            text += ' ' + args[i];
        const std::string joined = CommandLinePath(text, currentDir);
        std::error_code error;
        if (std::filesystem::exists(joined, error))
            return {joined};
    }
    for (const std::string& arg : args) {
        std::string path = CommandLinePath(arg, currentDir);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    return paths;
}

const char* HelpText()
{
    return kHelp;
}

std::string UsageLine()
{
    const std::string help = kHelp;
    return help.substr(0, help.find('\n'));
}
