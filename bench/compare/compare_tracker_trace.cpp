// Compares, tick by tick, `zorbu-cli trace` of S3M, XM and IT songs with libxmp playing the same
// files, and prints a line per module: the ticks each side plays, the share where the two agree
// on the place (order, row, tick, speed, tempo), and where they agree on everything compared, with
// the kinds of difference counted. Run with --help for what is compared and how.
//
// libxmp's figures, found by experiment with modules built in code (libxmp 4.5):
// - period is an Amiga period times 4096 whatever the format: a voice steps through its sample at
//   8363 x 428 x 4096 / period Hz (linear and Amiga slides alike, within 0.05 %).
// - volume is the channel's 0..64 before global volume, envelopes and fadeout are applied, and 0
//   once a voice has stopped: it tells whether the channel sounds, not how loud, so volumes are
//   not compared.
// - sample is 0-based; ours is 1-based.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <xmp.h>

#include "child_process.h"

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "Usage: compare_tracker_trace [--zorbu-cli PATH] [--ticks N] [--verbose] FILE_OR_FOLDER...\n"
    "\n"
    "Sets `zorbu-cli trace FILE` beside libxmp's ticks for every S3M, XM and IT file given\n"
    "(folders: every file in them, sorted by name). A tick agrees in full when the place agrees\n"
    "and every channel agrees: both silent, or both sounding at rates within 0.5 % and on the\n"
    "same sample. A channel sounds on our side when its volume is above 0, on libxmp's when its\n"
    "volume is; a difference where one side has a channel sounding very quietly (below 32 of\n"
    "1024 on ours) is not counted. Durations: ours from the trace's tempos, libxmp's own.\n"
    "\n"
    "  --zorbu-cli PATH  the zorbu-cli to run (default: the one built with this tool)\n"
    "  --ticks N         at most N ticks of each side (default 100000)\n"
    "  --verbose         the first ticks of each kind of difference, per channel\n";

// With this constant, hz = kPeriodClock / period. A libxmp period of 1753088 (428 x 4096) gives
// 8363 Hz, and half that period gives 16726 Hz.
constexpr double kPeriodClock = 8363.0 * 428.0 * 4096.0;
constexpr double kTolerance = 0.005;
// On the 0..1024 volume scale of our trace. It is applied to our side alone, when libxmp has the
// channel silent.
constexpr int kQuiet = 32;

struct Channel {
    double hz = 0;
    int volume = 0;
    int sample = 0;  // 1-based
};

// One tick in the form both sides are brought to, so that the rest of the tool need not know where
// it came from. The place is kept as text, so both sides must build it from the same five numbers
// with single spaces.
struct Tick {
    std::string place;  // "order row tick speed tempo"
    int tempo = 125;
    std::vector<Channel> channels;
};

// Each line of the trace is read as whole numbers: five for the place, then rate, volume and
// sample for each channel in turn.
std::vector<Tick> OursFrom(const std::string& text)
{
    std::vector<Tick> ticks;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::vector<long> v;
        long x;
        while (in >> x)
            v.push_back(x);
        // Reading stops at the first word that is not a number, so a heading or an empty line
        // leaves fewer than five values and is passed over.
        if (v.size() < 5)
            continue;
        Tick t;
        t.place = std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " +
                  std::to_string(v[3]) + " " + std::to_string(v[4]);
        t.tempo = int(v[4]);
        // Only complete triples become channels: 11 numbers give two channels, and a twelfth left
        // over is dropped.
        for (std::size_t i = 5; i + 2 < v.size(); i += 3)
            t.channels.push_back({double(v[i]), int(v[i + 1]), int(v[i + 2])});
        ticks.push_back(std::move(t));
    }
    return ticks;
}

struct Theirs {
    bool loaded = false;
    std::vector<Tick> ticks;
    double seconds = 0;
};

// Plays the module in a context of its own and copies what it needs into plain ticks, which
// therefore outlive the context. A file that libxmp cannot load comes back with loaded false and
// no ticks.
Theirs LibxmpTicks(const std::string& path, std::size_t maxTicks)
{
    Theirs out;
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module(ctx, path.c_str()) != 0) {
        xmp_free_context(ctx);
        return out;
    }
    out.loaded = true;
    xmp_start_player(ctx, 44100, 0);
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    xmp_frame_info frame;
    // Read once before any frame is played, to get the length of the whole song, which libxmp
    // gives in milliseconds.
    xmp_get_frame_info(ctx, &frame);
    out.seconds = frame.total_time / 1000.0;
    while (out.ticks.size() < maxTicks && xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &frame);
        // The first tick of a repeat is dropped, so one pass through the song is kept.
        if (frame.loop_count > 0)
            break;
        Tick t;
        t.place = std::to_string(frame.pos) + " " + std::to_string(frame.row) + " " + std::to_string(frame.frame) +
                  " " + std::to_string(frame.speed) + " " + std::to_string(frame.bpm);
        t.tempo = frame.bpm;
        for (int c = 0; c < info.mod->chn; ++c) {
            const xmp_channel_info& ci = frame.channel_info[c];
            // A period of 0 means no rate and must not be divided by; it becomes 0 Hz, which
            // Difference takes as silent.
            t.channels.push_back({ci.period ? kPeriodClock / ci.period : 0.0, ci.volume, ci.sample + 1});
        }
        out.ticks.push_back(std::move(t));
    }
    // Teardown mirrors setup: player, then module, then context.
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return out;
}

// A tick lasts 2.5 / tempo seconds: at tempo 125 that is 0.02 s, or 50 ticks a second. A tempo of
// 0 or less adds nothing instead of dividing by zero.
double Seconds(const std::vector<Tick>& ticks)
{
    double s = 0;
    for (const Tick& t : ticks)
        s += t.tempo > 0 ? 2.5 / t.tempo : 0;
    return s;
}

// Gives the first kind of difference found, or null when the channels agree. The texts are also
// the keys and labels of the counts in main.
const char* Difference(const Channel& ours, const Channel& theirs)
{
    const bool oursSounds = ours.volume > 0 && ours.hz > 0;
    const bool theirsSounds = theirs.volume > 0 && theirs.hz > 0;
    if (oursSounds && theirsSounds) {
        // The half hertz allows for our rates being read as whole numbers, which matters for low
        // notes. 8363 against 8400 Hz differs by 37 with 42.5 allowed, so it agrees; 440 against
        // 443 differs by 3 with about 2.7 allowed, so it does not.
        if (std::abs(ours.hz - theirs.hz) > kTolerance * std::max(ours.hz, theirs.hz) + 0.5)
            return "rate";
        // Reached only when the rates agree, so a channel wrong in both is counted under "rate"
        // alone.
        return ours.sample == theirs.sample ? nullptr : "sample";
    }
    if (oursSounds && ours.volume >= kQuiet)
        return "libxmp silent";
    // Our volume does not matter here: a channel that still has a rate but is at volume 0 is not
    // counted as a difference.
    if (theirsSounds && ours.hz == 0)
        return "ours silent";
    return nullptr;
}

}  // namespace

// Returns 0 once the files have been gone through, whatever the differences, and 2 when there was
// nothing to compare.
int main(int argc, char** argv)
{
    std::string cli = ZORBU_CLI;
    std::size_t maxTicks = 100000;
    bool verbose = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--zorbu-cli" && i + 1 < argc) {
            cli = argv[++i];
        } else if (a == "--ticks" && i + 1 < argc) {
            maxTicks = std::strtoul(argv[++i], nullptr, 10);
        } else if (a == "--verbose") {
            verbose = true;
        } else if (fs::is_directory(a)) {
            std::vector<std::string> inside;
            for (const auto& e : fs::directory_iterator(a)) {
                if (e.is_regular_file())
                    inside.push_back(e.path().string());
            }
            // A directory iterator gives no fixed order; sorting keeps the rows in the same order
            // from run to run. Subfolders are not entered.
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::printf("%-40s %7s %7s %7s %8s %8s %8s  %s\n", "module", "ours", "libxmp", "place%", "full%", "ours s",
                "libxmp s", "differences");
    for (const std::string& path : files) {
        const ChildResult r = RunChild({cli, "trace", path, "--ticks", std::to_string(maxTicks)});
        const std::string name = fs::path(path).filename().string();
        if (r.exitCode != 0) {
            std::printf("%-40s not played: %s", name.c_str(), r.err.c_str());
            continue;
        }
        const std::vector<Tick> ours = OursFrom(r.out);
        const Theirs theirs = LibxmpTicks(path, maxTicks);
        if (!theirs.loaded) {
            std::printf("%-40s libxmp does not load it\n", name.c_str());
            continue;
        }
        // Only ticks that both sides have are compared, and the percentages are shares of these. A
        // difference in length shows in the two tick counts.
        const std::size_t n = std::min(ours.size(), theirs.ticks.size());
        std::size_t place = 0, full = 0;
        std::map<std::string, std::size_t> kinds;
        std::map<std::string, int> shown;
        for (std::size_t i = 0; i < n; ++i) {
            const Tick& a = ours[i];
            const Tick& b = theirs.ticks[i];
            // Ticks are paired by index and never realigned, so one extra tick on either side can
            // put all later places out. Channels are not looked at here, since they would belong
            // to different moments of the song.
            if (a.place != b.place) {
                ++kinds["place"];
                continue;
            }
            ++place;
            bool agree = true;
            for (std::size_t c = 0; c < std::min(a.channels.size(), b.channels.size()); ++c) {
                const char* kind = Difference(a.channels[c], b.channels[c]);
                if (!kind)
                    continue;
                agree = false;
                // Counted per channel, while "place" is counted per tick: three channels at the
                // wrong rate in one tick add 3.
                ++kinds[kind];
                const std::string key = std::string(kind) + std::to_string(c);
                // Two examples for each kind and channel index; the key "rate3" stands for the
                // channel printed as 4.
                if (verbose && shown[key]++ < 2)
                    std::printf("  %s: tick %zu (%s) channel %zu: ours %.0f Hz vol %d sample %d, libxmp %.1f Hz vol %d "
                                "sample %d\n",
                                kind, i, a.place.c_str(), c + 1, a.channels[c].hz, a.channels[c].volume,
                                a.channels[c].sample, b.channels[c].hz, b.channels[c].volume, b.channels[c].sample);
            }
            full += agree;
        }
        std::string kindText;
        for (const auto& [kind, count] : kinds)
            kindText += kind + " " + std::to_string(count) + "; ";
        // Our seconds cover only the ticks traced, but libxmp's are for the whole song, so a low
        // --ticks makes them differ.
        std::printf("%-40s %7zu %7zu %7.2f %8.2f %8.2f %8.2f  %s\n", name.c_str(), ours.size(), theirs.ticks.size(),
                    n ? 100.0 * place / n : 0.0, n ? 100.0 * full / n : 0.0, Seconds(ours), theirs.seconds,
                    kindText.c_str());
    }
    return 0;
}
