// `zorbu-cli trace`: the song tick by tick, as the sound chip would hold each channel.
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "engine_options.h"
#include "exit_codes.h"
#include "messages.h"
#include "module_loading.h"
#include "position_arg.h"
#include "subsong_arg.h"
#include "tracker_module.h"

const char* const kTraceHelp =
    "Usage: zorbu-cli trace FILE [--ticks N] [--start POS | --subsong N] [--mode M]\n"
    "\n"
    "Plays the song without sound and prints one line per tick, tab-separated: order, row,\n"
    "tick (from 0 within the row, counting on through a delayed row), speed and tempo, then\n"
    "for each channel its period, volume and sample as the Amiga's sound chip would hold\n"
    "them during that tick: the period in effect after arpeggio, vibrato and slides (0 if the\n"
    "channel never had one), the volume 0-64 after tremolo, and the number of the sample the\n"
    "channel's last started note plays (0 before any). Stops after N ticks or where the song\n"
    "ends.\n"
    "\n"
    "For S3M, XM and IT songs each channel shows instead the rate in Hz at which its voice\n"
    "steps through its sample (0 when silent), its final volume before panning as 0-1024,\n"
    "and the number of the sample it plays (0 for none); the order is the index in the\n"
    "file's order list. The channels are the ones the format plays: for S3M the enabled\n"
    "ones, for XM every channel of the header, for IT up to the highest one used.\n"
    "\n"
    "  --ticks N    print at most N ticks (default 20000)\n"
    "  --start POS  start position: order x 64 + row, or ORDER:ROW (default 0)\n"
    "%s"
    "  -h, --help   this text\n";

namespace {

constexpr std::uint64_t kDefaultTicks = 20000;

constexpr auto kOptions = Joined(WithEngineOptions(std::array<OptionSpec, 3>{{
                                     {"ticks", 0, true},
                                     {"start", 0, true},
                                     {"help", 'h', false},
                                 }}),
                                 kSubsongOptionSpecs);

// The tick's line; channels follow the five running columns.
void AppendLine(std::string& out, const CModuleFile& module)
{
    char field[48];
    std::snprintf(field, sizeof field, "%u\t%u\t%u\t%u\t%u", module.m_nOrder, module.m_nRow, module.GetRowTick(),
                  module.m_nSpeed, module.m_nTempo);
    out += field;
    if (const tracker::TrackerModule* song = module.Tracker()) {
        for (std::uint32_t c = 0; c < song->TraceChannels(); ++c) {
            const tracker::TraceChannel channel = song->Trace(c);
            std::snprintf(field, sizeof field, "\t%u\t%u\t%u", channel.hz, channel.volume, channel.sample);
            out += field;
        }
        out += '\n';
        return;
    }
    for (std::uint32_t c = 0; c < module.m_nChannels; ++c) {
        const ChipChannel chip = module.GetChipChannel(c);
        std::snprintf(field, sizeof field, "\t%u\t%u\t%u", chip.nPeriod, chip.nVolume, chip.nSample);
        out += field;
    }
    out += '\n';
}

}  // namespace

int RunTrace(const CommandArgs& args)
{
    std::string error;
    std::optional<ParsedArgs> parsed = ParseArguments(args, kOptions, error);
    if (!parsed) {
        PrintUsageError("trace", error);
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
        std::printf(kTraceHelp, (SubsongOptionHelp(15) + EngineOptionsHelp(15)).c_str());
        return kExitOk;
    }
    if (parsed->positional.size() != 1) {
        PrintUsageError("trace", parsed->positional.empty() ? "no module file given" : "more than one file given");
        return kExitUsage;
    }
    std::uint64_t ticks = kDefaultTicks;
    if (const std::string* text = parsed->Value("ticks")) {
        const std::optional<std::int64_t> value = ParseInteger(*text);
        if (!value || *value < 0) {
            PrintUsageError("trace", "--ticks needs a whole number of ticks, 0 or more, not '" + *text + "'");
            return kExitUsage;
        }
        ticks = static_cast<std::uint64_t>(*value);
    }
    SongPosition start = 0;
    if (const std::string* text = parsed->Value("start")) {
        const std::optional<SongPosition> position = ParseStartOption(*text);
        if (!position) {
            PrintUsageError("trace", StartOptionError(*text));
            return kExitUsage;
        }
        start = *position;
    }
    const std::optional<PlaybackOptions> options = ReadEngineOptions(*parsed, error);
    if (!options) {
        PrintUsageError("trace", error);
        return kExitUsage;
    }
    const std::optional<std::uint32_t> subsong = ReadSubsongOption(*parsed, error);
    if (!subsong || (*subsong > 1 && parsed->Value("start"))) {
        PrintUsageError("trace", subsong ? "--start and --subsong both say where to start; give one" : error);
        return kExitUsage;
    }

    // No sound is made, so the format only sets the tick lengths the engine counts in.
    const std::string& path = parsed->positional[0];
    std::unique_ptr<CModuleFile> module = LoadModuleOrReport(path, QualityFormat(kDefaultQuality), false, *options);
    if (!module)
        return kExitLoadFailure;
    if (*subsong > 1) {
        const std::optional<Subsong> song = FindSubsongOrReport(*module, path, *subsong);
        if (!song)
            return kExitLoadFailure;
        start = song->nStartOrder * CModuleFile::kRowsPerPattern;
    }

    module->SetSongPosition(start);
    std::string out;
    for (std::uint64_t t = 0; t < ticks; ++t) {
        module->ProcessTick();
        if (module->HasEnded())
            break;
        AppendLine(out, *module);
        if (out.size() >= 1 << 16) {
            if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
                break;
            out.clear();
        }
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        PrintError("standard output", "write failed: " + OsErrorText(errno));
        return kExitWriteFailure;
    }
    return refused ? kExitLoadFailure : kExitOk;
}
