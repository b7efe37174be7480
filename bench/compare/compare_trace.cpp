// Compares, tick by tick, `zorbu-cli trace` with libxmp playing the same modules in its
// ProTracker mode (the PC trackers' songs with its replayer for their format), and prints per module and over all of them the share of ticks where the two
// agree on the place in the song (order, row, tick), on speed and tempo, and on each channel's
// period (within 1), volume and sample; with the song's duration as `zorbu-cli info` and as
// libxmp report it. Run with --help for the options.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "format_table.h"
#include "libxmp_trace.h"
#include "tick_trace.h"
#include "trace_alignment.h"
#include "trace_context.h"
#include "trace_score.h"

namespace {

namespace fs = std::filesystem;
using namespace tracecmp;

const char* const kUsage =
    "Usage: compare_trace [OPTION]... FILE_OR_FOLDER...\n"
    "\n"
    "Sets `zorbu-cli trace FILE --mode protracker` beside libxmp's ProTracker mode, tick by\n"
    "tick, for every module given (folders: every file in them, sorted by name), and prints for\n"
    "each module and over all of them the share of ticks where the two agree on the place\n"
    "(order, row, tick), on speed and tempo, on each channel's period (within 1), volume and\n"
    "sample, and on all of these at once; and the duration `zorbu-cli info` reports beside\n"
    "libxmp's. A tick that only one side plays counts against every column; the two are put\n"
    "back in step after it. Volumes are judged where both sides tell one: libxmp tells none\n"
    "once a sample without a loop has played out (the channels keep theirs on the Amiga).\n"
    "\n"
    "S3M, XM and IT songs are played by both sides with the tracker's own rules (libxmp's\n"
    "replayer for the format, our classic mode) and traced as each channel's rate in Hz, final\n"
    "volume (0..1024) and sample: rates agree within 0.5 %, volumes within 16 (libxmp tells\n"
    "them in 64 steps).\n"
    "\n"
    "  --zorbu-cli PATH    the zorbu-cli to run (default: the one built with this tool)\n"
    "  --mode M            the mode our side plays in (default protracker)\n"
    "  --traces DIR        read our side from DIR/NAME.trace (NAME: the module's file name)\n"
    "                      instead of running zorbu-cli trace\n"
    "  --ticks N           at most N ticks of each side (default 100000)\n"
    "  --window N          how many ticks ahead to look for where the two agree again\n"
    "                      (default 1024)\n"
    "  --channels          each channel's figures under its module\n"
    "  --first-difference  under each module, the ticks around its first difference\n"
    "  --in COLUMNS        look for that difference only in these, a comma-separated list of\n"
    "                      place, speed, period, volume, sample (default: all of them)\n"
    "  --context N         how many ticks before and after it (default 4)\n"
    "  --dump DIR          write the traces, DIR/NAME.zorbu.trace and DIR/NAME.libxmp.trace\n"
    "  --tsv               tab-separated: a header, a line per module and per channel\n"
    "                      (channel \"all\" for the module's own line), then TOTAL\n"
    "  -h, --help          this text\n";

struct Options {
    std::string zorbuCli = ZORBU_CLI;
    std::string mode = "protracker";
    std::string tracesDir;
    std::size_t ticks = 100000;
    AlignmentOptions alignment;
    bool channels = false;
    bool firstDifference = false;
    unsigned differenceColumns = kAllColumns;
    std::size_t context = 4;
    std::string dumpDir;
    bool tsv = false;
    std::vector<std::string> paths;
};

struct Module {
    std::string name;  // as shown: the path below the folder given, or the file's name
    std::string path;
};

// A song of the PC trackers' formats, which both sides trace as rates, final volumes and samples
// with the tracker's own rules, the mode given notwithstanding.
bool TracesRates(const Module& m)
{
    std::ifstream in(m.path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return tracker::FormatOf(bytes.data(), bytes.size()) != nullptr;
}

std::string ModeFor(const Options& o, const Module& m)
{
    return TracesRates(m) ? "classic" : o.mode;
}

Tolerances TolerancesFor(const Module& m)
{
    return TracesRates(m) ? Tolerances{0, kRateTolerances.ratePerMille, kLibxmpVolumeStep} : Tolerances{};
}

struct Outcome {
    std::string problem;  // empty when both traces were there to compare
    Trace ours;
    LibxmpTrace theirs;
    std::optional<double> oursSeconds;  // from zorbu-cli info
    std::vector<AlignedTick> alignment;
    TraceScore score;
};

std::optional<std::size_t> Count(const char* text)
{
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || text[0] == '-')
        return std::nullopt;
    return std::size_t(n);
}

// "period,volume" as columns; nothing for a name that is not a column.
std::optional<unsigned> ParseColumns(const std::string& list)
{
    static const std::pair<const char*, Column> kNames[] = {
        {"place", kPlace}, {"speed", kTempo}, {"period", kPeriod}, {"volume", kVolume}, {"sample", kSample}};
    unsigned columns = 0;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, end - start);
        const auto found = std::find_if(std::begin(kNames), std::end(kNames),
                                        [&](const auto& n) { return name == n.first; });
        if (found == std::end(kNames))
            return std::nullopt;
        columns |= found->second;
        start = end + 1;
    }
    return columns;
}

std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        auto count = [&](std::size_t& into) {
            const auto n = hasValue ? Count(argv[++i]) : std::nullopt;
            if (n)
                into = *n;
            return n.has_value();
        };
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--zorbu-cli" && hasValue) {
            o.zorbuCli = argv[++i];
        } else if (a == "--mode" && hasValue) {
            o.mode = argv[++i];
        } else if (a == "--traces" && hasValue) {
            o.tracesDir = argv[++i];
        } else if (a == "--dump" && hasValue) {
            o.dumpDir = argv[++i];
        } else if (a == "--ticks") {
            if (!count(o.ticks) || o.ticks == 0)
                return std::nullopt;
        } else if (a == "--window") {
            if (!count(o.alignment.window))
                return std::nullopt;
        } else if (a == "--context") {
            if (!count(o.context))
                return std::nullopt;
        } else if (a == "--in") {
            const auto columns = hasValue ? ParseColumns(argv[++i]) : std::nullopt;
            if (!columns)
                return std::nullopt;
            o.differenceColumns = *columns;
        } else if (a == "--channels") {
            o.channels = true;
        } else if (a == "--first-difference") {
            o.firstDifference = true;
        } else if (a == "--tsv") {
            o.tsv = true;
        } else if (!a.empty() && a[0] == '-') {
            return std::nullopt;
        } else {
            o.paths.push_back(a);
        }
    }
    if (o.paths.empty())
        return std::nullopt;
    return o;
}

std::vector<Module> ListModules(const std::vector<std::string>& paths)
{
    std::vector<Module> modules;
    for (const std::string& given : paths) {
        const fs::path p(given);
        std::error_code ec;
        if (!fs::is_directory(p, ec)) {
            modules.push_back({p.filename().string(), given});
            continue;
        }
        std::vector<Module> found;
        for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file(ec))
                found.push_back({it->path().lexically_relative(p).string(), it->path().string()});
        }
        std::sort(found.begin(), found.end(), [](const Module& a, const Module& b) { return a.name < b.name; });
        modules.insert(modules.end(), found.begin(), found.end());
    }
    return modules;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Our side: a trace file given, or what zorbu-cli trace prints.
std::optional<Trace> OurTrace(const Options& o, const Module& m, std::string& problem)
{
    std::string error;
    if (!o.tracesDir.empty()) {
        const std::string file = (fs::path(o.tracesDir) / (fs::path(m.path).filename().string() + ".trace")).string();
        std::ifstream in(file);
        if (!in) {
            problem = "no trace file " + file;
            return std::nullopt;
        }
        auto trace = ReadTrace(in, error);
        if (!trace)
            problem = file + ": " + error;
        return trace;
    }
    const ChildResult r = RunChild({o.zorbuCli, "trace", m.path, "--mode", ModeFor(o, m), "--ticks", std::to_string(o.ticks)});
    if (!r.started || r.exitCode != 0) {
        const std::string how = r.started ? "failed (exit " + std::to_string(r.exitCode) + ")" : "did not start";
        problem = "zorbu-cli trace " + how + (r.err.empty() ? "" : ": " + FirstLine(r.err));
        return std::nullopt;
    }
    auto trace = ReadTraceText(r.out, error);
    if (!trace)
        problem = "zorbu-cli trace printed something else: " + error;
    return trace;
}

std::optional<double> OurDuration(const Options& o, const Module& m)
{
    const ChildResult r = RunChild({o.zorbuCli, "info", m.path, "--mode", ModeFor(o, m), "--json"});
    const std::string key = "\"duration_seconds\": ";
    const std::size_t at = r.exitCode == 0 ? r.out.find(key) : std::string::npos;
    if (at == std::string::npos)
        return std::nullopt;
    return std::strtod(r.out.c_str() + at + key.size(), nullptr);
}

// Each side that has a trace, also when the other has none.
void Dump(const Options& o, const Module& m, const Outcome& out, bool haveOurs)
{
    const std::string base = (fs::path(o.dumpDir) / fs::path(m.path).filename()).string();
    std::error_code ec;
    fs::create_directories(o.dumpDir, ec);
    if (haveOurs) {
        std::ofstream f(base + ".zorbu.trace");
        WriteTrace(f, out.ours);
    }
    if (out.theirs.loaded) {
        std::ofstream f(base + ".libxmp.trace");
        WriteTrace(f, out.theirs.trace);
    }
}

Outcome Compare(const Options& o, const Module& m)
{
    Outcome out;
    out.theirs = TraceWithLibxmp(m.path, o.ticks, TracesRates(m) ? Columns::kRates : Columns::kAmiga);
    std::string problem;
    std::optional<Trace> ours = OurTrace(o, m, problem);
    if (ours)
        out.ours = std::move(*ours);
    out.oursSeconds = OurDuration(o, m);
    if (!o.dumpDir.empty())
        Dump(o, m, out, ours.has_value());
    if (!ours)
        out.problem = "ours: " + problem;
    if (!out.theirs.loaded)
        out.problem += (out.problem.empty() ? "" : "; ") + std::string("libxmp: does not load");
    if (!out.problem.empty())
        return out;
    out.alignment = AlignTraces(out.ours, out.theirs.trace, o.alignment);
    out.score = ScoreTraces(out.ours, out.theirs.trace, out.alignment, TolerancesFor(m));
    return out;
}

std::string Percent(std::uint64_t n, std::uint64_t d, const char* format = "%6.2f")
{
    const std::optional<double> share = Share(n, d);
    if (!share)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, *share);
    return text;
}

std::string Seconds(std::optional<double> s, const char* format = "%8.1f")
{
    if (!s)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, *s);
    return text;
}

std::optional<double> Difference(const Outcome& out)
{
    if (!out.oursSeconds || !out.theirs.loaded)
        return std::nullopt;
    return *out.oursSeconds - out.theirs.totalSeconds;
}

std::string Shorten(const std::string& name, std::size_t width)
{
    return name.size() <= width ? name : name.substr(0, width - 1) + "~";
}

void PrintTextHeader()
{
    std::printf("%-32s %3s %7s %7s %6s %6s %6s %6s %6s %6s %8s %8s %6s\n", "module", "ch", "ticks", "libxmp", "place",
                "speed", "period", "volume", "sample", "all", "ours s", "libxmp s", "diff");
}

void PrintTextRow(const std::string& name, const TraceScore& s, std::size_t channels, std::optional<double> ours,
                  std::optional<double> theirs, std::optional<double> diff)
{
    std::printf("%-32s %3zu %7llu %7llu %6s %6s %6s %6s %6s %6s %8s %8s %6s\n", Shorten(name, 32).c_str(), channels,
                (unsigned long long)s.oursTicks, (unsigned long long)s.theirsTicks, Percent(s.place, s.steps).c_str(),
                Percent(s.tempo, s.steps).c_str(), Percent(s.channelTotal.period, s.channelSteps).c_str(),
                Percent(s.channelTotal.volume, s.channelTotal.volumeJudged).c_str(),
                Percent(s.channelTotal.sample, s.channelSteps).c_str(), Percent(s.all, s.steps).c_str(),
                Seconds(ours).c_str(), Seconds(theirs).c_str(), Seconds(diff, "%+6.1f").c_str());
}

void PrintText(const Options& o, const Module& m, const Outcome& out)
{
    if (!out.problem.empty()) {
        std::printf("%-32s %s\n", Shorten(m.name, 32).c_str(), out.problem.c_str());
        return;
    }
    const TraceScore& s = out.score;
    PrintTextRow(m.name, s, s.channels.size(), out.oursSeconds, out.theirs.totalSeconds, Difference(out));
    if (o.channels) {
        for (std::size_t c = 0; c < s.channels.size(); ++c)
            std::printf("  channel %-22zu %3s %7s %7s %6s %6s %6s %6s %6s\n", c + 1, "", "", "", "", "",
                        Percent(s.channels[c].period, s.steps).c_str(),
                        Percent(s.channels[c].volume, s.channels[c].volumeJudged).c_str(),
                        Percent(s.channels[c].sample, s.steps).c_str());
    }
    if (!out.theirs.songEnded)
        std::printf("  (libxmp's side stopped at the tick limit)\n");
    const std::optional<std::size_t> first =
        o.firstDifference ? FirstDifferenceIn(out.ours, out.theirs.trace, out.alignment, o.differenceColumns,
                                              TolerancesFor(m))
                          : std::nullopt;
    if (first)
        std::printf("%s\n",
                    DescribeSteps(out.ours, out.theirs.trace, out.alignment, *first, o.context, o.context, "libxmp",
                                  TolerancesFor(m))
                        .c_str());
}

void PrintTsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (const std::string& f : fields)
        line += (line.empty() ? "" : "\t") + f;
    std::printf("%s\n", line.c_str());
}

void PrintTsvHeader()
{
    PrintTsvLine({"module", "channel", "ours_ticks", "libxmp_ticks", "steps", "ours_only", "libxmp_only", "place_pct",
                  "speed_tempo_pct", "period_pct", "volume_pct", "sample_pct", "all_pct", "ours_duration_s",
                  "libxmp_duration_s", "duration_diff_s", "ours_trace_s", "libxmp_trace_s", "first_difference",
                  "problem", "volume_unjudged"});
}

// The fields from ours_ticks to all_pct.
std::vector<std::string> TsvScore(const TraceScore& s)
{
    auto pct = [](std::uint64_t n, std::uint64_t d) { return Percent(n, d, "%.3f"); };
    return {std::to_string(s.oursTicks), std::to_string(s.theirsTicks), std::to_string(s.steps),
            std::to_string(s.oursOnly), std::to_string(s.theirsOnly), pct(s.place, s.steps), pct(s.tempo, s.steps),
            pct(s.channelTotal.period, s.channelSteps), pct(s.channelTotal.volume, s.channelTotal.volumeJudged),
            pct(s.channelTotal.sample, s.channelSteps), pct(s.all, s.steps)};
}

void PrintTsv(const Module& m, const Outcome& out)
{
    const TraceScore& s = out.score;
    const bool ok = out.problem.empty();
    std::vector<std::string> line{m.name, "all"};
    const std::vector<std::string> score = ok ? TsvScore(s) : std::vector<std::string>(11, "-");
    line.insert(line.end(), score.begin(), score.end());
    const std::optional<double> theirs = out.theirs.loaded ? std::optional(out.theirs.totalSeconds) : std::nullopt;
    for (const std::optional<double> seconds :
         {out.oursSeconds, theirs, Difference(out), ok ? std::optional(TraceSeconds(out.ours)) : std::nullopt,
          ok ? std::optional(TraceSeconds(out.theirs.trace)) : std::nullopt})
        line.push_back(Seconds(seconds, "%.3f"));
    line.push_back(s.firstDifference ? std::to_string(*s.firstDifference) : "-");
    line.push_back(out.problem);
    line.push_back(ok ? std::to_string(s.channelSteps - s.channelTotal.volumeJudged) : "-");
    PrintTsvLine(line);
    for (std::size_t c = 0; c < s.channels.size(); ++c) {
        std::vector<std::string> channel(21);
        channel[0] = m.name;
        channel[1] = std::to_string(c + 1);
        channel[9] = Percent(s.channels[c].period, s.steps, "%.3f");
        channel[10] = Percent(s.channels[c].volume, s.channels[c].volumeJudged, "%.3f");
        channel[11] = Percent(s.channels[c].sample, s.steps, "%.3f");
        channel[20] = std::to_string(s.steps - s.channels[c].volumeJudged);
        PrintTsvLine(channel);
    }
}

void PrintTsvTotal(const TraceScore& total)
{
    std::vector<std::string> line{"TOTAL", "all"};
    const std::vector<std::string> score = TsvScore(total);
    line.insert(line.end(), score.begin(), score.end());
    line.resize(20);
    line.push_back(std::to_string(total.channelSteps - total.channelTotal.volumeJudged));
    PrintTsvLine(line);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const Options& o = *options;
    const std::vector<Module> modules = ListModules(o.paths);

    if (o.tsv)
        PrintTsvHeader();
    else
        PrintTextHeader();
    TraceScore total;
    std::size_t compared = 0, timed = 0, withinSecond = 0;
    for (const Module& m : modules) {
        const Outcome out = Compare(o, m);
        if (o.tsv)
            PrintTsv(m, out);
        else
            PrintText(o, m, out);
        std::fflush(stdout);
        if (!out.problem.empty())
            continue;
        ++compared;
        total += out.score;
        if (const auto diff = Difference(out)) {
            ++timed;
            withinSecond += std::abs(*diff) <= 1.0;
        }
    }

    const std::string label = "TOTAL (" + std::to_string(compared) + " of " + std::to_string(modules.size()) + ")";
    if (o.tsv) {
        PrintTsvTotal(total);
    } else {
        std::printf("\n");
        PrintTextRow(label, total, 0, std::nullopt, std::nullopt, std::nullopt);
        std::printf("\nticks: ours %llu, libxmp %llu, ours alone %llu, libxmp alone %llu; durations within 1 s: %zu "
                    "of %zu; libxmp %s\n",
                    (unsigned long long)total.oursTicks, (unsigned long long)total.theirsTicks,
                    (unsigned long long)total.oursOnly, (unsigned long long)total.theirsOnly, withinSecond, timed,
                    LibxmpVersion());
        std::printf("volume: of the ticks where both tell one; libxmp told none on %llu of %llu channel-ticks "
                    "(after a sample without a loop has played out)\n",
                    (unsigned long long)(total.channelSteps - total.channelTotal.volumeJudged),
                    (unsigned long long)total.channelSteps);
    }
    return compared > 0 ? 0 : 1;
}
