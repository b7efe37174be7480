// `zorbu-cli info`: what a module holds and how long it plays.
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "engine_options.h"
#include "playlist_args.h"
#include "exit_codes.h"
#include "json_text.h"
#include "messages.h"
#include "module_facts.h"
#include "module_loading.h"

const char* const kInfoHelp =
    "Usage: zorbu-cli info FILE... [--json] [--mode M]\n"
    "\n"
    "Prints the module's title, kind (15 or 31 samples) and signature, channels, patterns,\n"
    "song length in orders, duration, and every sample: number, name, length, loop start\n"
    "and loop end (bytes), base rate (Hz) and volume (0-64).\n"
    "\n"
    "  --json      one JSON object instead, with the keys title, kind, signature (null for\n"
    "              the 15-sample kind), channels, patterns, song_length, duration,\n"
    "              duration_seconds and samples (a list of objects with number, name,\n"
    "              length, loop_start, loop_end, rate and volume)\n"
    "%s"
    "  -h, --help  this text\n"
    "\n"
    "The duration is that of one pass through the song, played as --mode says.\n"
    "\n"
    "Several files are described in turn: as text, each starting with a line 'File:' that\n"
    "names it, with an empty line between them; with --json, one object per line, whose\n"
    "first key, file, names it. A file that does not load is named in one line on\n"
    "standard error and the others are still described; the exit status is then 3.\n";

namespace {

constexpr auto kOptions = WithEngineOptions(std::array<OptionSpec, 2>{{
    {"json", 0, false},
    {"help", 'h', false},
}});

struct ModuleInfo {
    std::string title;
    std::uint32_t kind = 0;  // sample headers in the file, 15 or 31
    std::string signature;   // empty for the 15-sample kind
    std::uint32_t channels = 0;
    std::uint32_t patterns = 0;
    std::uint32_t songLength = 0;
    std::uint32_t durationSeconds = 0;
    struct Sample {
        std::uint32_t number;
        std::string name;
        std::int32_t length, loopStart, loopEnd, rate, volume;  // bytes, Hz, 0..64
    };
    std::vector<Sample> samples;
};

ModuleInfo Gather(const CModuleFile& module)
{
    ModuleInfo info;
    info.title = module.m_szNames[0];
    info.kind = module.m_nSamples;
    if (module.m_nSamples == CModuleFile::kMaxSamples)
        info.signature = SignatureText(module);
    info.channels = module.m_nChannels;
    info.patterns = module.m_nPatternCount;
    info.songLength = module.GetSongLength();
    info.durationSeconds = module.GetSongDuration();
    for (std::uint32_t k = 1; k <= module.m_nSamples; ++k) {
        const SampleSlot& s = module.m_Samples[k];
        // The engine keeps volumes times 4; the module's own scale is what users know.
        info.samples.push_back({k, module.m_szNames[k], s.nLength, s.nLoopStart, s.nLoopEnd, s.nRate, s.nVolume / 4});
    }
    return info;
}

std::string MinutesSeconds(std::uint32_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

std::string AsText(const ModuleInfo& info)
{
    std::string out;
    char line[160];
    // An untitled song leaves no trailing blanks.
    out += info.title.empty() ? "Title:\n" : "Title:        " + info.title + "\n";
    if (info.signature.empty())
        out += "Kind:         15 samples (no signature)\n";
    else
        out += "Kind:         31 samples, signature \"" + info.signature + "\"\n";
    out += "Channels:     " + std::to_string(info.channels) + "\n";
    out += "Patterns:     " + std::to_string(info.patterns) + "\n";
    out += "Song length:  " + std::to_string(info.songLength) + " orders\n";
    out += "Duration:     " + MinutesSeconds(info.durationSeconds) + " (" + std::to_string(info.durationSeconds) +
           " s)\n";
    out += "Samples:\n";
    std::snprintf(line, sizeof line, "  %2s  %-22s %6s %10s %8s %6s %6s\n", "#", "Name", "Length", "Loop start",
                  "Loop end", "Rate", "Volume");
    out += line;
    for (const ModuleInfo::Sample& s : info.samples) {
        std::snprintf(line, sizeof line, "  %2u  %-22s %6d %10d %8d %6d %6d\n", s.number, s.name.c_str(), s.length,
                      s.loopStart, s.loopEnd, s.rate, s.volume);
        out += line;
    }
    return out;
}

// One object, its samples one to a line; in a batch (file given) all on one line, the file first.
std::string AsJson(const ModuleInfo& info, const std::string* file)
{
    const char* const sampleBreak = file != nullptr ? "" : "\n  ";
    std::string out = "{";
    if (file != nullptr)
        out += "\"file\": " + JsonFileName(*file) + ", ";
    out += "\"title\": " + JsonString(info.title);
    out += ", \"kind\": " + std::to_string(info.kind);
    out += ", \"signature\": " + (info.signature.empty() ? std::string("null") : JsonString(info.signature));
    out += ", \"channels\": " + std::to_string(info.channels);
    out += ", \"patterns\": " + std::to_string(info.patterns);
    out += ", \"song_length\": " + std::to_string(info.songLength);
    out += ", \"duration\": " + JsonString(MinutesSeconds(info.durationSeconds));
    out += ", \"duration_seconds\": " + std::to_string(info.durationSeconds);
    out += ", \"samples\": [";
    for (std::size_t i = 0; i < info.samples.size(); ++i) {
        const ModuleInfo::Sample& s = info.samples[i];
        out += i == 0 ? sampleBreak : std::string(",") + (file != nullptr ? " " : sampleBreak);
        out += "{\"number\": " + std::to_string(s.number) + ", \"name\": " + JsonString(s.name) +
               ", \"length\": " + std::to_string(s.length) + ", \"loop_start\": " + std::to_string(s.loopStart) +
               ", \"loop_end\": " + std::to_string(s.loopEnd) + ", \"rate\": " + std::to_string(s.rate) +
               ", \"volume\": " + std::to_string(s.volume) + "}";
    }
    out += info.samples.empty() || file != nullptr ? "]}\n" : "\n]}\n";
    return out;
}

bool WriteAll(const std::string& text)
{
    const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && ok;
}

}  // namespace

int RunInfo(const CommandArgs& args)
{
    std::string error;
    std::optional<ParsedArgs> parsed = ParseArguments(args, kOptions, error);
    if (!parsed) {
        PrintUsageError("info", error);
        return kExitUsage;
    }
    if (parsed->Has("help")) {
        std::printf(kInfoHelp, EngineOptionsHelp(14).c_str());
        return kExitOk;
    }
    if (parsed->positional.empty()) {
        PrintUsageError("info", "no module file given");
        return kExitUsage;
    }
    const std::optional<PlaybackOptions> options = ReadEngineOptions(*parsed, error);
    if (!options) {
        PrintUsageError("info", error);
        return kExitUsage;
    }
    const std::vector<std::string> inputs = ExpandPlaylists(parsed->positional);
    const bool bBatch = inputs.size() > 1;
    const bool bJson = parsed->Has("json");

    bool bAnyFailed = false;
    bool bFirstBlock = true;
    for (const std::string& path : inputs) {
        // The format does not matter for the information; the player's default is as good as any.
        std::unique_ptr<CModuleFile> module = LoadModuleOrReport(path, QualityFormat(kDefaultQuality), false, *options);
        if (!module) {
            bAnyFailed = true;
            continue;
        }
        const ModuleInfo info = Gather(*module);
        std::string text;
        if (bJson) {
            text = AsJson(info, bBatch ? &path : nullptr);
        } else {
            if (bBatch)
                text = std::string(bFirstBlock ? "" : "\n") + "File:         " + path + "\n";
            text += AsText(info);
        }
        bFirstBlock = false;
        if (!WriteAll(text)) {
            PrintError("standard output", "write failed: " + OsErrorText(errno));
            return kExitWriteFailure;
        }
    }
    return bAnyFailed ? kExitLoadFailure : kExitOk;
}
