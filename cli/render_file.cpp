#include "render_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "flac_writer.h"
#include "messages.h"
#include "module_loading.h"
#include "subsong_arg.h"
#include "output_sink.h"
#include "progress.h"
#include "volume_ramp.h"
#include "wav_writer.h"

namespace {

// The player's streaming loop: position, then buffers of a tenth of a second until Render
// gives nothing or the limit is reached; the last buffer is cut to the limit. Each buffer's
// bytes go to the consumer, which returns false to stop with an error.
template <typename Consumer>
std::uint64_t StreamSong(CModuleFile& module, const RenderSettings& settings, Consumer&& consume)
{
    const std::uint32_t bytesPerFrame = settings.format.nBytesPerFrame;
    const std::uint64_t limitFrames = LimitFrames(settings);
    std::vector<std::uint8_t> buffer(std::size_t(BufferFrames(settings.format)) * bytesPerFrame);
    std::uint64_t written = 0;
    CVolumeRamp volume(settings.volume);
    module.SetSongPosition(settings.start);
    while (written < limitFrames) {
        const std::uint32_t frames = module.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        if (frames == 0)
            break;
        volume.Apply(buffer.data(), frames, settings.format.b16Bit, settings.format.bStereo ? 2u : 1u);
        const std::uint64_t keep = std::min<std::uint64_t>(frames, limitFrames - written);
        if (!consume(buffer.data(), static_cast<std::size_t>(keep * bytesPerFrame), written + keep))
            break;
        written += keep;
    }
    return written;
}

void ReportWriteFailure(const OutputSink& sink, int error)
{
    PrintError(sink.Name(), "write failed: " + OsErrorText(error));
}

void ReportTooLong(const OutputSink& sink)
{
    PrintError(sink.Name(), "the song is too long for a WAV file (4 GiB); use --raw or --format flac");
}

// Frames the song yields for these settings, from a copy of the module of its own: the engine
// is deterministic, so the real pass gives the same count. Nothing when the copy does not load.
std::optional<std::uint64_t> CountFrames(const RenderSettings& settings, const std::string& input)
{
    std::unique_ptr<CModuleFile> counter = LoadModuleOrReport(input, settings.format, settings.bLoop, settings.playback);
    if (!counter)
        return std::nullopt;
    return StreamSong(*counter, settings, [](const std::uint8_t*, std::size_t, std::uint64_t) { return true; });
}

// Shows and counts the frames of one file as they are rendered.
class FileProgress {
public:
    FileProgress(const RenderProgressTarget& target, std::uint64_t expectedFrames, std::uint32_t rate)
        : m_target(target), m_line("rendering", target.bOwnLine ? expectedFrames : 0, rate)
    {
    }
    void Update(std::uint64_t total)
    {
        if (m_target.pFrames != nullptr)
            m_target.pFrames->fetch_add(total - m_nCounted, std::memory_order_relaxed);
        m_nCounted = total;
        if (m_target.bOwnLine)
            m_line.Update(total);
    }
    void Complete(std::uint64_t total)
    {
        if (m_target.bOwnLine)
            m_line.Complete(total);
    }

private:
    const RenderProgressTarget& m_target;
    Progress m_line;
    std::uint64_t m_nCounted = 0;
};

// For the progress line: the limit, or about the song's length.
std::uint64_t ExpectedFrames(const RenderSettings& settings, const CModuleFile& module)
{
    const SongEnd& end = settings.playback.end;
    const std::uint64_t rate = settings.format.nRate;
    const std::uint64_t song = end.passes == 0 ? std::uint64_t(module.GetSongDuration()) * rate
                                               : (module.GetSongDurationMs() * end.passes + end.fadeMilliseconds) *
                                                     rate / 1000;
    return std::min(song, LimitFrames(settings));
}

// Header (unless raw), then the PCM. Prints what went wrong; the caller discards the output on
// failure.
int WritePcm(const RenderSettings& settings, const RenderJob& job, CModuleFile& module, OutputSink& sink,
             const RenderProgressTarget& target)
{
    const OutputFormat& format = settings.format;
    const bool bWav = job.kind == OutputKind::kWav;

    // The header holds the data's size. Where it cannot be written again at the end (a pipe),
    // the frames are counted first.
    std::optional<std::uint64_t> countedFrames;
    if (bWav && !sink.CanRewrite()) {
        countedFrames = CountFrames(settings, job.input);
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
            ReportWriteFailure(sink, sink.Error());
            return kExitWriteFailure;
        }
    }

    FileProgress progress(target, countedFrames ? *countedFrames : ExpectedFrames(settings, module), format.nRate);
    bool bWriteFailed = false;
    bool bTooLong = false;
    std::uint64_t dataBytes = 0;
    const std::uint64_t frames =
        StreamSong(module, settings, [&](const std::uint8_t* data, std::size_t size, std::uint64_t total) {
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
        PrintError(job.input, "changed while it was rendered");
        return kExitLoadFailure;
    }
    if (!bWriteFailed && bWav && !countedFrames) {
        const auto header = WavHeader(format, static_cast<std::uint32_t>(dataBytes));
        bWriteFailed = !sink.RewriteAt(0, header.data(), header.size());
    }
    if (bWriteFailed || !sink.Close()) {
        ReportWriteFailure(sink, sink.Error());
        return kExitWriteFailure;
    }
    return kExitOk;
}

int WriteFlac(const RenderSettings& settings, CModuleFile& module, OutputSink& sink,
              const RenderProgressTarget& target)
{
    auto fail = [&](FlacWriter& writer) {
        if (writer.SinkError() != 0)
            ReportWriteFailure(sink, writer.SinkError());
        else
            PrintError(sink.Name(), "the FLAC encoder failed: " + writer.EncoderError());
        return kExitWriteFailure;
    };
    const std::string title(module.m_szNames[0], strnlen(module.m_szNames[0], sizeof module.m_szNames[0]));
    FlacWriter writer(sink);
    if (!writer.Begin(settings.format, title))
        return fail(writer);

    FileProgress progress(target, ExpectedFrames(settings, module), settings.format.nRate);
    bool bFailed = false;
    const std::uint64_t frames =
        StreamSong(module, settings, [&](const std::uint8_t* data, std::size_t size, std::uint64_t total) {
            bFailed = !writer.Write(data, size);
            progress.Update(total);
            return !bFailed;
        });
    progress.Complete(frames);
    if (bFailed || !writer.Finish())
        return fail(writer);
    if (!sink.Close()) {
        ReportWriteFailure(sink, sink.Error());
        return kExitWriteFailure;
    }
    return kExitOk;
}

}  // namespace

int RenderFile(const RenderSettings& given, const RenderJob& job, const RenderProgressTarget& progress)
{
    // Loaded before the output is created, so that a module that does not load leaves no file.
    std::unique_ptr<CModuleFile> module = LoadModuleOrReport(job.input, given.format, given.bLoop, given.playback);
    if (!module)
        return kExitLoadFailure;
    // A song past the first starts at its own order, which each file of a batch has its own of.
    RenderSettings settings = given;
    if (given.subsong > 1) {
        const std::optional<Subsong> song = FindSubsongOrReport(*module, job.input, given.subsong);
        if (!song)
            return kExitLoadFailure;
        settings.start = song->nStartOrder * CModuleFile::kRowsPerPattern;
    }
    // Without a limit, a song that jumps back on itself would fill the disk.
    if (!settings.limitMilliseconds && settings.playback.end.passes == 0 && !module->SongEndsFrom(settings.start)) {
        PrintError(job.input, "the song jumps back and never ends; give --seconds to say how long to render");
        return kExitUsage;
    }

    OutputSink sink;
    if (!sink.Open(job.output)) {
        PrintError(job.output, "cannot create: " + OsErrorText(sink.Error()));
        return kExitWriteFailure;
    }
    const int status = job.kind == OutputKind::kFlac ? WriteFlac(settings, *module, sink, progress)
                                                     : WritePcm(settings, job, *module, sink, progress);
    if (status != kExitOk)
        sink.Discard();
    return status;
}
