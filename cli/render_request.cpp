#include "render_request.h"

#include <array>
#include <map>
#include <sched.h>
#include <sys/stat.h>
#include <utility>

#include "engine_options.h"
#include "messages.h"
#include "position_arg.h"
#include "quality_arg.h"
#include "subsong_arg.h"
#include "wav_writer.h"

namespace {

constexpr auto kOptions = WithSoundOptions(WithEngineOptions(WithSongEndOptions(std::array<OptionSpec, 10>{{
    {"output", 'o', true},
    {"quality", 'q', true},
    {"loop", 0, false},
    {"seconds", 's', true},
    {"start", 0, true},
    {"subsong", 0, true},
    {"raw", 0, false},
    {"format", 0, true},
    {"jobs", 'j', true},
    {"help", 'h', false},
}})));


struct KindName {
    OutputKind kind;
    const char* name;       // for --format
    const char* extension;  // of the default output name, and what -o FILE.ext chooses
};

constexpr KindName kKinds[] = {
    {OutputKind::kWav, "wav", ".wav"},
    {OutputKind::kFlac, "flac", ".flac"},
    {OutputKind::kRaw, "raw", ".raw"},
};

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

const char* Extension(OutputKind kind)
{
    for (const KindName& k : kKinds) {
        if (k.kind == kind)
            return k.extension;
    }
    return "";
}

// The kind an output file's name asks for: FLAC by its extension, WAV otherwise (whatever the
// name, as it always was).
OutputKind KindOfName(const std::string& path)
{
    const std::string name = Lowered(path);
    const std::string flac = Extension(OutputKind::kFlac);
    return name.size() > flac.size() && name.compare(name.size() - flac.size(), flac.size(), flac) == 0
               ? OutputKind::kFlac
               : OutputKind::kWav;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The processors this process may run on.
unsigned CoreCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return 1;
}

}  // namespace

std::span<const OptionSpec> RenderOptionSpecs()
{
    return kOptions;
}

std::uint64_t LimitFrames(const RenderSettings& settings)
{
    return settings.limitMilliseconds ? *settings.limitMilliseconds * settings.format.nRate / 1000 : kNoLimit;
}

std::string DefaultOutputName(const std::string& input, OutputKind kind)
{
    std::string base = input;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (std::size_t slash = base.rfind('/'); slash != std::string::npos)
        base = base.substr(slash + 1);
    if (std::size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0)
        base.resize(dot);
    return base + Extension(kind);
}

std::optional<RenderRequest> ReadRenderRequest(const ParsedArgs& parsed)
{
    auto refuse = [](const std::string& cause) {
        PrintUsageError("render", cause);
        return std::nullopt;
    };
    if (parsed.positional.empty())
        return refuse("no module file given");

    RenderRequest request;
    RenderSettings& settings = request.settings;
    settings.bLoop = parsed.Has("loop");
    std::string error;
    const std::optional<PlaybackOptions> playback = ReadEngineOptions(parsed, error);
    if (!playback)
        return refuse(error);
    settings.playback = *playback;
    if (!ReadSongEndOptions(parsed, settings.bLoop, settings.playback, error))
        return refuse(error);
    const std::optional<int> volume = ReadVolumeOption(parsed, error);
    if (!volume)
        return refuse(error);
    settings.volume = *volume;
    settings.format = QualityFormat(kDefaultQuality);
    if (const std::string* q = parsed.Value("quality")) {
        std::optional<OutputFormat> format = ParseQualityOption(*q);
        if (!format)
            return refuse("--quality needs a whole number, not '" + *q + "'");
        settings.format = *format;
    }
    if (const std::string* s = parsed.Value("seconds")) {
        settings.limitMilliseconds = ParseMilliseconds(*s);
        if (!settings.limitMilliseconds)
            return refuse("--seconds needs a number of seconds such as 30 or 2.5, not '" + *s + "'");
    }
    if (settings.bLoop && !settings.limitMilliseconds)
        return refuse("--loop needs --seconds, or the song would never end");
    if (const std::string* p = parsed.Value("start")) {
        std::optional<SongPosition> start = ParseStartOption(*p);
        if (!start)
            return refuse(StartOptionError(*p));
        settings.start = *start;
    }
    std::string subsongError;
    const std::optional<std::uint32_t> subsong = ReadSubsongOption(parsed, subsongError);
    if (!subsong)
        return refuse(subsongError);
    if (*subsong > 1 && parsed.Value("start"))
        return refuse("--start and --subsong both say where to start; give one");
    settings.subsong = *subsong;

    std::optional<OutputKind> chosenKind;
    if (const std::string* f = parsed.Value("format")) {
        for (const KindName& k : kKinds) {
            if (Lowered(*f) == k.name)
                chosenKind = k.kind;
        }
        if (!chosenKind)
            return refuse("--format needs wav, flac or raw, not '" + *f + "'");
        if (parsed.Has("raw") && *chosenKind != OutputKind::kRaw)
            return refuse("--raw and --format " + *f + " ask for different outputs");
    }
    if (parsed.Has("raw"))
        chosenKind = OutputKind::kRaw;

    request.parallelJobs = CoreCount();
    if (const std::string* j = parsed.Value("jobs")) {
        const std::optional<std::int64_t> n = ParseInteger(*j);
        if (!n || *n < 1)
            return refuse("--jobs needs a whole number of 1 or more, not '" + *j + "'");
        request.parallelJobs = static_cast<unsigned>(std::min<std::int64_t>(*n, parsed.positional.size()));
    }
    request.bBatch = parsed.positional.size() > 1;
    request.parallelJobs = std::min<unsigned>(request.parallelJobs, static_cast<unsigned>(parsed.positional.size()));

    // -o names the output file, or a folder: one that exists, or any name ending in '/'. Several
    // modules need a folder, each output named after its module there.
    const std::string* out = parsed.Value("output");
    if (out != nullptr && out->empty())
        return refuse("--output needs a file name, a folder or '-'");
    const bool bIntoFolder = out != nullptr && *out != "-" && (out->back() == '/' || IsFolder(*out));
    if (request.bBatch && out != nullptr && !bIntoFolder)
        return refuse(*out == "-" ? std::string("-o - takes a single module file")
                                  : "with several module files, -o names a folder (such as '" + *out + "/')");
    if (bIntoFolder)
        request.folder = *out;

    std::map<std::string, const std::string*> outputs;
    for (const std::string& input : parsed.positional) {
        RenderJob job;
        job.input = input;
        if (out != nullptr && !bIntoFolder) {
            job.output = *out;
            job.kind = chosenKind.value_or(*out == "-" ? OutputKind::kWav : KindOfName(*out));
        } else {
            job.kind = chosenKind.value_or(OutputKind::kWav);
            const std::string name = DefaultOutputName(input, job.kind);
            job.output = bIntoFolder ? (out->back() == '/' ? *out : *out + "/") + name : name;
        }
        // Of modules that would have the same output (song.mod and song.stk, or two folders'
        // song.mod), the first is rendered; the others fail without touching its output.
        const auto [at, fresh] = outputs.emplace(job.output, &input);
        if (!fresh)
            job.refusal = "its output '" + job.output + "' is that of '" + *at->second + "'; render it on its own";
        request.jobs.push_back(std::move(job));
    }

    // No output may be its module: it would be truncated before it is read. (Another module's
    // output of the same name is refused above.)
    for (RenderJob& job : request.jobs) {
        if (job.output == "-" || !SameFile(job.output, job.input))
            continue;
        const std::string cause = "the output '" + job.output + "' is the module itself; choose another with -o";
        if (!request.bBatch)
            return refuse(cause);
        job.refusal = cause;
    }

    if (settings.limitMilliseconds) {
        for (const RenderJob& job : request.jobs) {
            if (job.kind == OutputKind::kWav &&
                LimitFrames(settings) * settings.format.nBytesPerFrame > kMaxWavDataBytes)
                return refuse("--seconds " + *parsed.Value("seconds") +
                              " is too long for a WAV file (4 GiB); use --raw or --format flac");
        }
    }
    return request;
}
