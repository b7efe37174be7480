// zorbu-cli: the player's engine from the command line. One entry per command below.
#include <cstdio>
#include <string>
#include <string_view>

#include "command_process.h"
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
    {"info", "FILE... [--json] [--mode M]", "show a module's title, layout, duration and samples", RunInfo},
    {"render",
     "FILE... [-o OUT] [--quality N] [--loop] [--seconds S] [--start POS] [--format F] [--raw] [-j N] [--mode M] "
     "[--mute LIST] [--solo LIST]",
     "render the song to a WAV or FLAC file or raw PCM, as the player streams it", RunRender},
    {"trace", "FILE [--ticks N] [--start POS] [--mode M]",
     "print the song tick by tick: position, speed, tempo and each channel's period, volume and sample", RunTrace},
    {"play", "FILE... [--quality N] [--loop] [--mode M] [--stats] [--mute LIST] [--solo LIST]",
     "play the songs one after another on the sound device, with a status line",
     LaunchPlay},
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
               "  5  there is no sound device to play on (render writes a file instead), the device\n"
               "     went away while playing, or the player program zorbu-cli-play is not installed\n",
               out);
}

}  // namespace

int main(int argc, char** argv)
{
    IgnoreOutputSignals();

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
        if (name == c.name)
            return RunAndFlush(c.run, CommandArgs(argv + 2, argv + argc));
    }
    PrintUsageError("", "unknown command '" + std::string(name) + "'");
    return kExitUsage;
}
