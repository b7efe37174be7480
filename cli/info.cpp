// `zorbu-cli info`: what a module holds and how long it plays.
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "engine_options.h"
#include "exit_codes.h"
#include "json_text.h"
#include "messages.h"
#include "module_facts.h"
#include "module_loading.h"
#include "subsong_arg.h"
#include "tracker_module.h"

const char* const kInfoHelp =
    "Usage: zorbu-cli info FILE... [--json] [--mode M] [--subsong N]\n"
    "\n"
    "A FILE may be an archive (zip, 7z, LhA, RAR, tar, gzip'd and the like), whose modules\n"
    "are described in name order, or a member of one: ARCHIVE/FOLDER/SONG.MOD.\n"
    "\n"
    "Prints the module's title, kind (15 or 31 samples) and signature, channels, patterns,\n"
    "song length in orders, duration, and every sample: number, name, length, loop start\n"
    "and loop end (bytes), base rate (Hz) and volume (0-64). For S3M, XM and IT songs the\n"
    "format and the tracker that made the file take the kind's place, sample lengths and\n"
    "loops are in sample points, the rate is the middle note's, and the instruments and\n"
    "the song message follow.\n"
    "\n"
    "  --json      one JSON object instead, with the keys title, format (MOD, S3M, XM or\n"
    "              IT), kind and signature (MOD; signature null for the 15-sample kind),\n"
    "              tracker and frequency_table (XM) for the other formats, channels,\n"
    "              patterns, song_length, duration, duration_seconds and samples (a list\n"
    "              of objects with number, name, length, loop_start, loop_end, rate and\n"
    "              volume), then for the other formats instruments and message, then\n"
    "              crunched (true for a file crunched with PowerPacker), subsong (the\n"
    "              song described) and subsongs (a list of objects with number,\n"
    "              start_order, duration and duration_ms)\n"
    "%s"
    "  -h, --help  this text\n"
    "\n"
    "The duration is that of one pass through the song, played as --mode says. A module\n"
    "may hold several songs (game music often does): each order the first song never\n"
    "reaches that starts a flow of its own starts a further one. Their start orders and\n"
    "durations are listed when there are several; --subsong gives one's duration.\n"
    "\n"
    "Several files are described in turn: as text, each starting with a line 'File:' that\n"
    "names it, with an empty line between them; with --json, one object per line, whose\n"
    "first key, file, names it. A file that does not load is named in one line on\n"
    "standard error and the others are still described; the exit status is then 3.\n";

namespace {

constexpr auto kOptions = Joined(WithEngineOptions(std::array<OptionSpec, 2>{{
                                     {"json", 0, false},
                                     {"help", 'h', false},
                                 }}),
                                 kSubsongOptionSpecs);

struct ModuleInfo {
    std::string title;
    std::string format = "MOD";  // the format table's name, or MOD
    std::string formatDescription;
    std::string tracker;         // which tracker saved it, for the PC trackers' formats
    bool modFile = true;
    std::string frequencyTable;  // XM: "linear" or "amiga"
    std::string message;         // IT's song message
    std::vector<std::string> instruments;
    std::uint32_t kind = 0;  // sample headers in the file, 15 or 31
    std::string signature;   // empty for the 15-sample kind
    std::uint32_t channels = 0;
    std::uint32_t patterns = 0;
    std::uint32_t songLength = 0;
    std::uint32_t durationSeconds = 0;
    bool crunched = false;  // the file was PowerPacker's, decrunched
    std::vector<Subsong> subsongs;
    std::uint32_t subsong = 1;  // the one described, from 1
    struct Sample {
        std::uint32_t number;
        std::string name;
        std::int32_t length, loopStart, loopEnd, rate, volume;  // bytes, Hz, 0..64
    };
    std::vector<Sample> samples;
};

// A song of the PC trackers' formats, from the song as its file holds it.
ModuleInfo GatherTracker(const CModuleFile& module, const tracker::TrackerModule& song)
{
    const tracker::Song& s = song.GetSong();
    ModuleInfo info;
    info.modFile = false;
    info.title = s.title;
    info.format = song.Entry().name;
    info.formatDescription = song.Entry().description;
    info.tracker = s.tracker;
    info.channels = song.TraceChannels();
    info.patterns = static_cast<std::uint32_t>(s.patterns.size());
    info.songLength = module.GetSongLength();
    info.durationSeconds = module.GetSongDuration();
    if (s.format == tracker::Format::kXm)
        info.frequencyTable = s.Has(tracker::kFlagLinearSlides) ? "linear" : "amiga";
    info.message = s.message;
    for (const tracker::Instrument& instrument : s.instruments)
        info.instruments.push_back(instrument.name);
    std::uint32_t number = 0;
    for (const tracker::Sample& sample : s.samples) {
        const tracker::Loop& loop = sample.loop;
        info.samples.push_back({++number, sample.name, std::int32_t(sample.length),
                                std::int32_t(loop.Active() ? loop.start : 0), std::int32_t(loop.Active() ? loop.end : 0),
                                std::int32_t(sample.c5Speed), sample.volume});
    }
    return info;
}

ModuleInfo Gather(const CModuleFile& module)
{
    if (const tracker::TrackerModule* song = module.Tracker())
        return GatherTracker(module, *song);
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

// Whole seconds as the engine rounds a song's duration: half a second up.
std::uint32_t RoundedSeconds(std::uint64_t ms)
{
    return static_cast<std::uint32_t>((ms + 500) / 1000);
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
    if (!info.modFile) {
        out += "Format:       " + info.format + " (" + info.formatDescription + ")\n";
        if (!info.tracker.empty())
            out += "Made with:    " + info.tracker + "\n";
        if (!info.frequencyTable.empty())
            out += "Frequencies:  " + info.frequencyTable + " table\n";
    } else if (info.signature.empty())
        out += "Kind:         15 samples (no signature)\n";
    else
        out += "Kind:         31 samples, signature \"" + info.signature + "\"\n";
    // Only for a crunched file, so that the lines of a plain one stay as they were.
    if (info.crunched)
        out += "Crunched:     PowerPacker (PP20), decrunched\n";
    out += "Channels:     " + std::to_string(info.channels) + "\n";
    out += "Patterns:     " + std::to_string(info.patterns) + "\n";
    out += "Song length:  " + std::to_string(info.songLength) + " orders\n";
    out += "Duration:     " + MinutesSeconds(info.durationSeconds) + " (" + std::to_string(info.durationSeconds) +
           " s)\n";
    // Only for a module of several songs, so that the lines of the others stay as they were.
    if (info.subsongs.size() > 1) {
        out += "Songs:        " + std::to_string(info.subsongs.size()) + ", this one " + std::to_string(info.subsong) +
               "\n";
        for (std::size_t i = 0; i < info.subsongs.size(); ++i) {
            const std::uint32_t seconds = RoundedSeconds(info.subsongs[i].nDurationMs);
            std::snprintf(line, sizeof line, "  %2zu  from order %3u  %s\n", i + 1, info.subsongs[i].nStartOrder,
                          MinutesSeconds(seconds).c_str());
            out += line;
        }
    }
    out += "Samples:\n";
    std::snprintf(line, sizeof line, "  %2s  %-22s %6s %10s %8s %6s %6s\n", "#", "Name", "Length", "Loop start",
                  "Loop end", "Rate", "Volume");
    out += line;
    for (const ModuleInfo::Sample& s : info.samples) {
        std::snprintf(line, sizeof line, "  %2u  %-22s %6d %10d %8d %6d %6d\n", s.number, s.name.c_str(), s.length,
                      s.loopStart, s.loopEnd, s.rate, s.volume);
        out += line;
    }
    if (!info.instruments.empty()) {
        out += "Instruments:\n";
        for (std::size_t i = 0; i < info.instruments.size(); ++i) {
            std::snprintf(line, sizeof line, "  %3zu  %s\n", i + 1, info.instruments[i].c_str());
            out += line;
        }
    }
    if (!info.message.empty())
        out += "Message:\n" + info.message + (info.message.back() == '\n' ? "" : "\n");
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
    out += ", \"format\": " + JsonString(info.format);
    if (info.modFile) {
        out += ", \"kind\": " + std::to_string(info.kind);
        out += ", \"signature\": " + (info.signature.empty() ? std::string("null") : JsonString(info.signature));
    } else {
        out += ", \"tracker\": " + JsonString(info.tracker);
        if (!info.frequencyTable.empty())
            out += ", \"frequency_table\": " + JsonString(info.frequencyTable);
    }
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
    out += info.samples.empty() || file != nullptr ? "]" : "\n]";
    if (!info.modFile) {
        out += ", \"instruments\": [";
        for (std::size_t i = 0; i < info.instruments.size(); ++i)
            out += (i == 0 ? "" : ", ") + JsonString(info.instruments[i]);
        out += "], \"message\": " + JsonString(info.message);
    }
    // Keys added later come last, so that the earlier ones keep their places.
    out += ", \"crunched\": " + std::string(info.crunched ? "true" : "false");
    out += ", \"subsong\": " + std::to_string(info.subsong) + ", \"subsongs\": [";
    for (std::size_t i = 0; i < info.subsongs.size(); ++i) {
        const Subsong& song = info.subsongs[i];
        out += (i == 0 ? "" : ", ") + std::string("{\"number\": ") + std::to_string(i + 1) +
               ", \"start_order\": " + std::to_string(song.nStartOrder) + ", \"duration\": " +
               JsonString(MinutesSeconds(RoundedSeconds(song.nDurationMs))) +
               ", \"duration_ms\": " + std::to_string(song.nDurationMs) + "}";
    }
    out += "]}\n";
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
    // What an archive named holds comes in its place; what it cannot give is said, and counts as
    // a file that did not load.
    bool refused = false;
    const bool named = !parsed->positional.empty();
    parsed->positional = ExpandArchives(parsed->positional, refused);
    if (named && parsed->positional.empty())
        return kExitLoadFailure;
    if (parsed->Has("help")) {
        std::printf(kInfoHelp, (EngineOptionsHelp(14) + SubsongOptionHelp(14)).c_str());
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
    const std::optional<std::uint32_t> subsong = ReadSubsongOption(*parsed, error);
    if (!subsong) {
        PrintUsageError("info", error);
        return kExitUsage;
    }
    const bool bBatch = parsed->positional.size() > 1;
    const bool bJson = parsed->Has("json");

    bool bAnyFailed = refused;
    bool bFirstBlock = true;
    for (const std::string& path : parsed->positional) {
        // The format does not matter for the information; the player's default is as good as any.
        bool crunched = false;
        std::unique_ptr<CModuleFile> module =
            LoadModuleOrReport(path, QualityFormat(kDefaultQuality), false, *options, &crunched);
        if (!module) {
            bAnyFailed = true;
            continue;
        }
        ModuleInfo info = Gather(*module);
        info.crunched = crunched;
        info.subsongs = module->GetSubsongs();
        info.subsong = *subsong;
        if (*subsong > 1) {
            const std::optional<Subsong> chosen = FindSubsongOrReport(*module, path, *subsong);
            if (!chosen) {
                bAnyFailed = true;
                continue;
            }
            info.durationSeconds = RoundedSeconds(chosen->nDurationMs);
        }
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
