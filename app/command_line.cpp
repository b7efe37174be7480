#include "command_line.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr char kNewWindowOption[] = "--new-window";
constexpr char kEndOfOptions[] = "--";

std::string Joined(const std::vector<std::string>& args, std::size_t from = 0)
{
    std::string text;
    for (std::size_t i = from; i < args.size(); ++i) {
        if (i > from)
            text += ' ';
        text += args[i];
    }
    return text;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    line.text = Joined(args);
    if (args.size() == 1 && args[0] == "--help") {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (args.size() == 1 && args[0] == "--version") {
        line.action = CommandLine::Action::Version;
        return line;
    }
    if (args.size() == 1 && args[0] == "--demo") {
        line.action = CommandLine::Action::Demo;
        return line;
    }
    std::size_t first = 0;
    while (first < args.size() && args[first] == kNewWindowOption) {
        line.bNewWindow = true;
        ++first;
    }
    if (first < args.size() && args[first] == kEndOfOptions)
        ++first;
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
        const std::string joined = CommandLinePath(Joined(args), currentDir);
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
    return "Usage: zorbu [--new-window] [FILE|FOLDER]...\n"
           "Plays Amiga tracker modules (.MOD) in a window.\n"
           "\n"
           "  FILE, FOLDER  modules to play one after another: the first starts at once, the others\n"
           "                are queued; a folder gives the modules in it, in name order. When the\n"
           "                arguments together name one file, as a name with spaces typed without\n"
           "                quotes does, that file is meant\n"
           "  --new-window  open a window of its own even when one is open already; without it\n"
           "                the files go to the open window, which plays or queues them\n"
           "  --            what follows is a path, even if it starts with --\n"
           "  --demo        open the demo song that comes with the player\n"
           "  --help        show this text and exit\n"
           "  --version     show the version and exit\n"
           "\n"
           "Settings and the queue are kept in zorbu.INI in the user's configuration folder.\n";
}
