// zorbu-cli: the player's engine from the command line. One entry per command below.
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "commands.h"
#include "exit_codes.h"
#include "messages.h"
#include "zorbu_version.h"

namespace {

struct Command {
    const char* name;
    const char* synopsis;  // the arguments, for the overview
    const char* summary;
    int (*run)(const CommandArgs& args);
};

constexpr Command kCommands[] = {
    {"info", "FILE [--json]", "show a module's title, layout, duration and samples", RunInfo},
    {"render", "FILE [-o OUT] [--quality N] [--loop] [--seconds S] [--start POS] [--raw]",
     "render the song to a WAV file or raw PCM, as the player streams it", RunRender},
    {"play", "FILE [--quality N] [--loop]", "play the song on the sound device, with a status line", RunPlay},
};

void PrintOverview(std::FILE* out)
{
    std::fputs("Usage: zorbu-cli COMMAND [ARGUMENTS]\n\nCommands:\n", out);
    for (const Command& c : kCommands)
        std::fprintf(out, "  %s %s\n      %s\n", c.name, c.synopsis, c.summary);
    std::fputs("\n'zorbu-cli COMMAND --help' describes a command's options.\n"
               "\n"
               "Options:\n"
               "  -h, --help  this text\n"
               "  --version   the program's version\n"
               "\n"
               "Exit status:\n"
               "  0  success\n"
               "  2  usage error (unknown command or option, missing or bad value)\n"
               "  3  the module could not be loaded (missing, unreadable, not a module or damaged)\n"
               "  4  the output could not be written\n"
               "  5  there is no sound device to play on (render writes a file instead)\n",
               out);
}

}  // namespace

int main(int argc, char** argv)
{
    // A closed pipe or a file-size limit must come back as a write error to report, not end
    // the program unseen.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    if (argc < 2) {
        PrintUsageError("", "no command given");
        return kExitUsage;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintOverview(stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitWriteFailure;
    }
    if (name == "--version") {
        std::printf("zorbu-cli %s\n", kZorbuVersion);
        return std::fflush(stdout) == 0 ? kExitOk : kExitWriteFailure;
    }
    for (const Command& c : kCommands) {
        if (name == c.name) {
            const int status = c.run(CommandArgs(argv + 2, argv + argc));
            if (std::fflush(stdout) != 0 && status == kExitOk) {
                PrintError("standard output", "write failed");
                return kExitWriteFailure;
            }
            return status;
        }
    }
    PrintUsageError("", "unknown command '" + std::string(name) + "'");
    return kExitUsage;
}
