// `zorbu-cli render`: the song as the player streams it, to a WAV file or bare PCM.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "engine_options.h"
#include "exit_codes.h"
#include "messages.h"
#include "module_loading.h"
#include "output_sink.h"
#include "progress.h"
#include "quality_arg.h"
#include "wav_writer.h"

const char* const kRenderHelp =
    "Usage: zorbu-cli render FILE [-o OUT] [--quality N] [--loop] [--seconds S] [--start POS] [--raw]\n"
    "                        [--mode M]\n"
    "\n"
    "Renders the song as the player streams it: positions it at POS, then renders buffers\n"
    "of a tenth of a second until the song ends or S seconds have been written.\n"
    "\n"
    "  -o, --output OUT  where to write; '-' is standard output. Default: the module's file\n"
    "                    name without its extension, plus '.wav', in the current folder\n"
    "  --quality N       output format 0-11 (default 11); any other number counts as 0:\n"
    "%s"
    "  --loop            the song restarts at its end, as the player's loop setting;\n"
    "                    needs --seconds\n"
    "  --seconds S       stop after S seconds (decimals allowed, to the millisecond);\n"
    "                    needed for a song that jumps back and so never ends\n"
    "  --start POS       start position: order x 64 + row, or ORDER:ROW (default 0)\n"
    "  --raw             write only the PCM bytes, without the WAV header\n"
    "%s"
    "  -h, --help        this text\n";

namespace {

constexpr auto kOptions = WithEngineOptions(std::array<OptionSpec, 7>{{
    {"output", 'o', true},
    {"quality", 'q', true},
    {"loop", 0, false},
    {"seconds", 's', true},
    {"start", 0, true},
    {"raw", 0, false},
    {"help", 'h', false},
}});

constexpr std::uint32_t kRowsPerOrder = 64;
constexpr std::uint64_t kMaxWholeSeconds = 1000000000;  // keeps seconds x rate within 64 bits

struct RenderRequest {
    std::string input;
    std::string output;
    OutputFormat format{};
    bool bLoop = false;
    bool bRaw = false;
    PlaybackOptions playback;
    std::optional<std::uint64_t> limitMilliseconds;
    SongPosition start = 0;
};

constexpr std::uint64_t kNoLimit = ~0ull;

// Frames to write at most: S seconds, rounded down to a whole frame.
std::uint64_t LimitFrames(const RenderRequest& request)
{
    return request.limitMilliseconds ? *request.limitMilliseconds * request.format.nRate / 1000 : kNoLimit;
}

// "12", "2.5" or "0.125": whole milliseconds.
std::optional<std::uint64_t> ParseSeconds(const std::string& text)
{
    const std::size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    auto digitsOnly = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    if (whole.empty() || !digitsOnly(whole) || !digitsOnly(fraction) || fraction.size() > 3 ||
        (dot != std::string::npos && fraction.empty()) || whole.size() > 10)
        return std::nullopt;
    const std::uint64_t seconds = std::stoull(whole);
    if (seconds > kMaxWholeSeconds)
        return std::nullopt;
    fraction.resize(3, '0');
    return seconds * 1000 + std::stoull(fraction);
}

// "POS" as a SongPosition, or "ORDER:ROW".
std::optional<SongPosition> ParseStart(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        std::optional<std::int64_t> pos = ParseInteger(text);
        if (!pos || *pos < 0 || *pos > 0xFFFFFFFFll)
            return std::nullopt;
        return static_cast<SongPosition>(*pos);
    }
    std::optional<std::int64_t> order = ParseInteger(text.substr(0, colon));
    std::optional<std::int64_t> row = ParseInteger(text.substr(colon + 1));
    if (!order || !row || *order < 0 || *order >= CModuleFile::kFileOrders || *row < 0 || *row >= kRowsPerOrder)
        return std::nullopt;
    return static_cast<SongPosition>(*order * kRowsPerOrder + *row);
}

// "dir/song.mod" -> "song.wav": the last extension gives way, a leading dot is not one.
std::string DefaultOutputName(const std::string& input)
{
    std::string base = input;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (std::size_t slash = base.rfind('/'); slash != std::string::npos)
        base = base.substr(slash + 1);
    if (std::size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0)
        base.resize(dot);
    return base + ".wav";
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Checks the command line; on failure prints why and returns nothing.
std::optional<RenderRequest> ReadRequest(const ParsedArgs& parsed)
{
    auto refuse = [](const std::string& cause) {
        PrintUsageError("render", cause);
        return std::nullopt;
    };
    if (parsed.positional.size() != 1)
        return refuse(parsed.positional.empty() ? "no module file given" : "more than one file given");

    RenderRequest request;
    request.input = parsed.positional[0];
    request.bLoop = parsed.Has("loop");
    request.bRaw = parsed.Has("raw");
    std::string error;
    const std::optional<PlaybackOptions> playback = ReadEngineOptions(parsed, error);
    if (!playback)
        return refuse(error);
    request.playback = *playback;
    request.format = QualityFormat(kDefaultQuality);
    if (const std::string* q = parsed.Value("quality")) {
        std::optional<OutputFormat> format = ParseQualityOption(*q);
        if (!format)
            return refuse("--quality needs a whole number, not '" + *q + "'");
        request.format = *format;
    }
    if (const std::string* s = parsed.Value("seconds")) {
        request.limitMilliseconds = ParseSeconds(*s);
        if (!request.limitMilliseconds)
            return refuse("--seconds needs a number of seconds such as 30 or 2.5, not '" + *s + "'");
    }
    if (request.bLoop && !request.limitMilliseconds)
        return refuse("--loop needs --seconds, or the song would never end");
    if (const std::string* p = parsed.Value("start")) {
        std::optional<SongPosition> start = ParseStart(*p);
        if (!start)
            return refuse("--start needs a position (order x 64 + row) or ORDER:ROW (order 0-127, row 0-63), not '" +
                          *p + "'");
        request.start = *start;
    }
    const std::string* out = parsed.Value("output");
    if (out != nullptr && out->empty())
        return refuse("--output needs a file name or '-'");
    request.output = out != nullptr ? *out : DefaultOutputName(request.input);
    if (request.output != "-" && SameFile(request.output, request.input))
        return refuse("the output '" + request.output + "' is the module itself; choose another with -o");
    if (request.limitMilliseconds) {
        if (!request.bRaw && LimitFrames(request) * request.format.nBytesPerFrame > kMaxWavDataBytes)
            return refuse("--seconds " + *parsed.Value("seconds") + " is too long for a WAV file (4 GiB); use --raw");
    }
    return request;
}

// The player's streaming loop: position, then buffers of a tenth of a second until Render
// gives nothing or the limit is reached; the last buffer is cut to the limit. Each buffer's
// bytes go to the consumer, which returns false to stop with an error.
template <typename Consumer>
std::uint64_t StreamSong(CModuleFile& module, const RenderRequest& request, Consumer&& consume)
{
    const std::uint32_t bytesPerFrame = request.format.nBytesPerFrame;
    const std::uint64_t limitFrames = LimitFrames(request);
    std::vector<std::uint8_t> buffer(std::size_t(BufferFrames(request.format)) * bytesPerFrame);
    std::uint64_t written = 0;
    module.SetSongPosition(request.start);
    while (written < limitFrames) {
        const std::uint32_t frames = module.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        if (frames == 0)
            break;
        const std::uint64_t keep = std::min<std::uint64_t>(frames, limitFrames - written);
        if (!consume(buffer.data(), static_cast<std::size_t>(keep * bytesPerFrame), written + keep))
            break;
        written += keep;
    }
    return written;
}

void ReportWriteFailure(const OutputSink& sink)
{
    PrintError(sink.Name(), "write failed: " + OsErrorText(sink.Error()));
}

void ReportTooLong(const OutputSink& sink)
{
    PrintError(sink.Name(), "the song is too long for a WAV file (4 GiB); use --raw");
}

// Frames the song yields for this request, from a copy of the module of its own: the engine is
// deterministic, so the real pass gives the same count. Nothing when the copy does not load.
std::optional<std::uint64_t> CountFrames(const RenderRequest& request)
{
    std::unique_ptr<CModuleFile> counter = LoadModuleOrReport(request.input, request.format, request.bLoop, request.playback);
    if (!counter)
        return std::nullopt;
    return StreamSong(*counter, request, [](const std::uint8_t*, std::size_t, std::uint64_t) { return true; });
}

// Header (unless raw), then the PCM. Prints what went wrong; the caller discards the output on
// failure.
int WriteOutput(const RenderRequest& request, CModuleFile& module, OutputSink& sink)
{
    const OutputFormat& format = request.format;
    const bool bWav = !request.bRaw;

    // The header holds the data's size. Where it cannot be written again at the end (a pipe),
    // the frames are counted first.
    std::optional<std::uint64_t> countedFrames;
    if (bWav && !sink.CanRewrite()) {
        countedFrames = CountFrames(request);
        if (!countedFrames)
            return kExitLoadFailure;
        if (*countedFrames * format.nBytesPerFrame > kMaxWavDataBytes) {
            ReportTooLong(sink);
            return kExitWriteFailure;
        }
    }
    if (bWav) {
        const std::uint64_t dataBytes = countedFrames ? *countedFrames * format.nBytesPerFrame : 0;
        const auto header = WavHeader(format, static_cast<std::uint32_t>(dataBytes));
        if (!sink.Write(header.data(), header.size())) {
            ReportWriteFailure(sink);
            return kExitWriteFailure;
        }
    }

    const std::uint64_t expectedFrames = countedFrames ? *countedFrames
                                         : request.limitMilliseconds
                                             ? LimitFrames(request)
                                             : std::uint64_t(module.GetSongDuration()) * format.nRate;
    Progress progress("rendering", expectedFrames, format.nRate);
    bool bWriteFailed = false;
    bool bTooLong = false;
    std::uint64_t dataBytes = 0;
    const std::uint64_t frames =
        StreamSong(module, request, [&](const std::uint8_t* data, std::size_t size, std::uint64_t total) {
            if (bWav && dataBytes + size > kMaxWavDataBytes) {
                bTooLong = true;
                return false;
            }
            if (!sink.Write(data, size)) {
                bWriteFailed = true;
                return false;
            }
            dataBytes += size;
            progress.Update(total);
            return true;
        });
    progress.Complete(frames);

    if (bTooLong) {
        ReportTooLong(sink);
        return kExitWriteFailure;
    }
    if (!bWriteFailed && countedFrames && *countedFrames != frames) {
        PrintError(request.input, "changed while it was rendered");
        return kExitLoadFailure;
    }
    if (!bWriteFailed && bWav && !countedFrames) {
        const auto header = WavHeader(format, static_cast<std::uint32_t>(dataBytes));
        bWriteFailed = !sink.RewriteAt(0, header.data(), header.size());
    }
    if (bWriteFailed || !sink.Close()) {
        ReportWriteFailure(sink);
        return kExitWriteFailure;
    }
    return kExitOk;
}

}  // namespace

int RunRender(const CommandArgs& args)
{
    std::string error;
    std::optional<ParsedArgs> parsed = ParseArguments(args, kOptions, error);
    if (!parsed) {
        PrintUsageError("render", error);
        return kExitUsage;
    }
    if (parsed->Has("help")) {
        std::printf(kRenderHelp, QualityTableText().c_str(), EngineOptionsHelp(20).c_str());
        return kExitOk;
    }
    std::optional<RenderRequest> request = ReadRequest(*parsed);
    if (!request)
        return kExitUsage;

    // Loaded before the output is created, so that a module that does not load leaves no file.
    std::unique_ptr<CModuleFile> module = LoadModuleOrReport(request->input, request->format, request->bLoop, request->playback);
    if (!module)
        return kExitLoadFailure;
    // Without a limit, a song that jumps back on itself would fill the disk.
    if (!request->limitMilliseconds && !module->SongEndsFrom(request->start)) {
        PrintError(request->input, "the song jumps back and never ends; give --seconds to say how long to render");
        return kExitUsage;
    }

    OutputSink sink;
    if (!sink.Open(request->output)) {
        PrintError(request->output, "cannot create: " + OsErrorText(sink.Error()));
        return kExitWriteFailure;
    }
    const int status = WriteOutput(*request, *module, sink);
    if (status != kExitOk)
        sink.Discard();
    return status;
}
