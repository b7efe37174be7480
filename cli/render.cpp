// `zorbu-cli render`: the song as the player streams it, to a WAV or FLAC file or bare PCM; one
// module, or many at once.
#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <filesystem>

#include "arguments.h"
#include "commands.h"
#include "engine_options.h"
#include "exit_codes.h"
#include "messages.h"
#include "module_loading.h"
#include "quality_arg.h"
#include "render_batch.h"
#include "render_file.h"
#include "render_request.h"

const char* const kRenderHelp =
    "Usage: zorbu-cli render FILE... [-o OUT] [--quality N] [--loop] [--seconds S] [--start POS]\n"
    "                        [--subsong N] [--loops N] [--fade S] [--format F | --raw] [-j N] [--mode M]\n"
    "                        [--separation P] [--interpolation I | --amiga A] [--mute LIST] [--solo LIST]\n"
    "                        [--volume P]\n"
    "\n"
    "Renders the song as the player streams it: positions it at POS, then renders buffers\n"
    "of a tenth of a second until the song ends (with --loops or --fade, as they say) or S\n"
    "seconds have been written.\n"
    "\n"
    "  -o, --output OUT  where to write; '-' is standard output. A folder (one that exists,\n"
    "                    or any name ending in '/', made if missing) takes each output under\n"
    "                    its module's name. Default: the module's file name without its\n"
    "                    extension, plus '.wav' (or '.flac', '.raw'), in the current folder\n"
    "  --quality N       output format 0-11 (default 11); any other number counts as 0:\n"
    "%s"
    "  --loop            the song restarts at its end, as the player's loop setting;\n"
    "                    needs --seconds\n"
    "  --seconds S       stop after S seconds (decimals allowed, to the millisecond);\n"
    "                    needed for a song that jumps back and so never ends, unless\n"
    "                    --loops or --fade ends it\n"
    "%s"
    "  --start POS       start position: order x 64 + row, or ORDER:ROW (default 0)\n"
    "  --subsong N       which song of the module, from 1 (default 1, the one from\n"
    "                    order 0); a module may hold several, as games' do\n"
    "  --format F        wav, flac or raw. Default: flac when OUT ends in '.flac', else wav\n"
    "  --raw             the same as --format raw: only the PCM bytes, without a header\n"
    "  -j, --jobs N      how many modules to render at once (default: one per processor)\n"
    "%s"
    "  -h, --help        this text\n"
    "\n"
    "FLAC files are lossless, with the song's title as their TITLE tag and ZORBU as their\n"
    "ENCODER; FLAC's 8-bit samples are signed, so an 8-bit byte b is stored as b - 128.\n"
    "\n"
    "Several modules are rendered each to its own output, into the folder -o names or the\n"
    "current folder, with a progress line over the whole batch on a terminal. A module\n"
    "that fails is named in one line on standard error and the others are still written;\n"
    "the exit status is then 3.\n";

namespace {

// The folder -o named, made if it is missing.
bool MakeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        PrintError(folder, "cannot create the folder: " + error.message());
        return false;
    }
    return true;
}

}  // namespace

int RunRender(const CommandArgs& args)
{
    std::string error;
    std::optional<ParsedArgs> parsed = ParseArguments(args, RenderOptionSpecs(), error);
    if (!parsed) {
        PrintUsageError("render", error);
        return kExitUsage;
    }
    // What an archive named holds comes in its place; what it cannot give is said, and counts as
    // a file that did not load.
    bool refused = false;
    const bool named = !parsed->positional.empty();
    parsed->positional = ExpandArchives(parsed->positional, refused);
    if (named && parsed->positional.empty())
        return kExitLoadFailure;
    if (parsed->Has("help")) {
        std::printf(kRenderHelp, QualityTableText().c_str(), SongEndOptionsHelp(20).c_str(),
                    (EngineOptionsHelp(20) + SoundOptionsHelp(20)).c_str());
        return kExitOk;
    }
    std::optional<RenderRequest> request = ReadRenderRequest(*parsed);
    if (!request)
        return kExitUsage;
    if (!request->folder.empty() && !MakeFolder(request->folder))
        return kExitWriteFailure;
    const int status = request->bBatch ? RenderBatch(*request)
                                       : RenderFile(request->settings, request->jobs.front(), RenderProgressTarget{});
    return status == kExitOk && refused ? kExitLoadFailure : status;
}
