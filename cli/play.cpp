// `zorbu-cli play`: plays a module on the sound device through the same document and device as
// the window, with a status line and a few keys in the terminal.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "arguments.h"
#include "audio_settings.h"
#include "commands.h"
#include "engine_options.h"
#include "exit_codes.h"
#include "level_meter.h"
#include "messages.h"
#include "module_loading.h"
#include "module_doc.h"
#include "module_file.h"
#include "module_view.h"
#include "quality.h"
#include "quality_arg.h"
#include "sdl_wave_out.h"
#include "song_sequence.h"
#include "terminal_keys.h"
#include "terminal_signals.h"
#include "terminal_status.h"

const char* const kPlayHelp =
    "Usage: zorbu-cli play FILE... [--quality N] [--loop] [--loops N] [--fade S] [--mode M] [--stats]\n"
    "                      [--separation P] [--interpolation I | --amiga A] [--mute LIST] [--solo LIST]\n"
    "                      [--volume P]\n"
    "\n"
    "Plays the songs on the default sound device one after another, each from the start to its\n"
    "end, with a status line: the time, order and row being heard, the song's length, and the\n"
    "place in the song. Each song follows the one before without a gap: the device gets what\n"
    "'zorbu-cli render' writes for each, one right behind the other. A file that does not load\n"
    "is said in one line and passed over; the status is then 3 at the end.\n"
    "\n"
    "  --quality N  output format 0-11 (default 11); any other number counts as 0:\n"
    "%s"
    "  --loop       the song restarts at its end and plays until stopped\n"
    "%s"
    "%s"
    "  --stats      at the end, how often the device asked for audio that was not ready yet\n"
    "               (late refills) and the most and fewest buffers it found queued\n"
    "  -h, --help   this text\n"
    "\n"
    "Keys, when standard input is a terminal: space stops and plays again, ',' and '.' jump a\n"
    "pattern back and forward, 'p' and 'n' go to the previous and the next file, '+' and '-'\n"
    "play louder and softer by 5 %%, 'q' quits.\n"
    "Ctrl+C also stops and quits.\n"
    "\n"
    "The sound device is SDL's default output (SDL_AUDIODRIVER chooses the driver). Without\n"
    "one the command says so and exits with status 5: 'zorbu-cli render' writes a WAV file\n"
    "instead; so it does, in one line and with status 5, when the device goes away while\n"
    "playing. Ended by a signal, it exits with 128 + the signal's number.\n";

namespace {

constexpr auto kOptions = WithSoundOptions(WithEngineOptions(WithSongEndOptions(std::array<OptionSpec, 4>{{
    {"quality", 'q', true},
    {"loop", 0, false},
    {"stats", 0, false},
    {"help", 'h', false},
}})));

constexpr int kExitBySignal = 128;  // + the signal's number, as shells report it
constexpr int kDefaultWidth = 80;
constexpr int kRedrawMs = 40;  // 25 times a second
constexpr int kVolumeStep = 5;  // percent, per key

// Standard error sent to /dev/null while it lives.
class QuietStandardError {
public:
    QuietStandardError()
    {
        std::fflush(stderr);
        m_nSaved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_nSaved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStandardError()
    {
        if (m_nSaved < 0)
            return;
        ::dup2(m_nSaved, STDERR_FILENO);
        ::close(m_nSaved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_nSaved = -1;
};

// The SDL device, remembering why its last open failed: the document fails silently, and the
// terminal player wants to say what is missing.
class ReportingWaveOut final : public IWaveOut {
public:
    explicit ReportingWaveOut(std::string& lastError) : m_lastError(lastError) {}

    bool Open(const WaveFormat& format, QObject* target) override
    {
        // Sound libraries below SDL print pages of diagnostics while they look for a device that
        // is not there; the one line that matters is SDL's error, said once below.
        QuietStandardError quiet;
        if (m_device.Open(format, target))
            return true;
        m_lastError = m_device.LastError();
        return false;
    }
    WaveOutId Id() const override { return m_device.Id(); }
    std::string LastError() const override { return m_device.LastError(); }
    bool PrepareHeader(WaveHeader* header) override { return m_device.PrepareHeader(header); }
    bool UnprepareHeader(WaveHeader* header) override { return m_device.UnprepareHeader(header); }
    bool Write(WaveHeader* header) override { return m_device.Write(header); }
    void Pause() override { m_device.Pause(); }
    void Restart() override { m_device.Restart(); }
    void Reset() override { m_device.Reset(); }
    void Close() override { m_device.Close(); }
    std::uint64_t PlayedBytes() const override { return m_device.PlayedBytes(); }
    bool IsLost() override { return m_device.IsLost(); }
    WaveOutStats Stats() const override { return m_device.Stats(); }

private:
    CSdlWaveOut m_device;
    std::string& m_lastError;
};

std::string FormatText(const OutputFormat& f)
{
    return std::to_string(f.nRate) + " Hz, " + (f.b16Bit ? "16" : "8") + " bit, " + (f.bStereo ? "stereo" : "mono");
}

// ", 3 passes, then a 5 s fade", or nothing for the song's own end.
std::string SongEndText(const SongEnd& end)
{
    if (end.passes == 0)
        return "";
    std::string text = ", " + std::to_string(end.passes) + (end.passes == 1 ? " pass" : " passes");
    if (end.fadeMilliseconds != 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%u.%03u", end.fadeMilliseconds / 1000, end.fadeMilliseconds % 1000);
        std::string s = seconds;
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        text += ", then a " + s + " s fade";
    }
    return text;
}

// The document's view and main frame in the terminal: it takes the device's events, shows the
// status line in place of the slider, and turns keys and signals into commands.
class TerminalPlayer final : public QObject, public IModuleView, public IAudioSettings, public ISongSequence {
public:
    // paths: the files in the order given; the song of token t is paths[t - 1].
    TerminalPlayer(CModuleDoc& doc, int quality, bool loop, const PlaybackOptions& playback,
                   std::vector<std::string> paths)
        : m_doc(doc),
          m_nQuality(quality),
          m_bLoop(loop),
          m_Playback(playback),
          m_bStatusLine(::isatty(STDOUT_FILENO) == 1),
          m_paths(std::move(paths))
    {
        // The level bars move at this pace while the song plays.
        m_redraw.setInterval(kRedrawMs);
        QObject::connect(&m_redraw, &QTimer::timeout, this, [this] { Draw(); });
        doc.SetLevelMetering(m_bStatusLine);
    }

    // --- ISongSequence: the files one after another.
    QueuedSong SongAfter(std::uint64_t token) override
    {
        if (token >= m_paths.size())
            return {};
        return {QByteArray::fromStdString(m_paths[token]), token + 1};
    }
    void SongSkipped(std::uint64_t token, const LoadFailure& why) override
    {
        EndLine();
        PrintError(m_paths[token - 1], why ? why.Text() : std::string("does not load"));
        m_bAnyFailed = true;
    }

    // Opens the file of this token, or the first after it (with step 1; before it with -1) that
    // loads, saying why of each that does not. False when none does.
    bool OpenFrom(std::uint64_t token, int step)
    {
        for (; token >= 1 && token <= m_paths.size();
             token = static_cast<std::uint64_t>(static_cast<std::int64_t>(token) + step)) {
            const std::string& path = m_paths[token - 1];
            if (m_doc.OnOpenDocument(QByteArray::fromStdString(path))) {
                m_doc.SetPathName(QByteArray::fromStdString(path));
                m_doc.SetSongToken(token);
                return true;
            }
            SongSkipped(token, m_doc.LastLoadFailure());
        }
        return false;
    }
    // A new song is heard: the line that names it, and its length on the status line.
    void SongStarted()
    {
        if (m_nAnnounced == m_doc.SongToken())
            return;
        m_nAnnounced = m_doc.SongToken();
        // The old song's line goes: the new one's name takes its place, and its own line follows.
        ClearLine();
        const CModuleFile& module = *m_doc.m_pModule;
        const std::string title(module.m_szNames[0], strnlen(module.m_szNames[0], sizeof module.m_szNames[0]));
        m_nPlayingMs = module.GetPlayingTimeMs();
        m_status.nDurationS = static_cast<std::uint32_t>((m_nPlayingMs + 500) / 1000);
        std::printf("Playing %s%s%s (%s, %s)%s\n", m_doc.GetPathName().constData(), title.empty() ? "" : ": ",
                    title.c_str(), FormatClock(m_status.nDurationS).c_str(),
                    FormatText(QualityFormat(m_nQuality)).c_str(),
                    m_bLoop ? ", looping" : SongEndText(m_Playback.end).c_str());
        std::fflush(stdout);
        Draw();
    }
    bool AnyFailed() const { return m_bAnyFailed; }

    // --- IModuleView
    QObject* MessageTarget() override { return this; }
    void SetSliderPos(int) override { Draw(); }

    // --- IAudioSettings
    int Quality() const override { return m_nQuality; }
    bool Loop() const override { return m_bLoop; }
    PlaybackOptions Playback() const override { return m_Playback; }

    bool event(QEvent* e) override
    {
        if (m_doc.HandleViewEvent(e))
            return true;
        return QObject::event(e);
    }

    // Keys and signals start reaching the player.
    void Listen(TerminalKeys& keys, TerminalSignals& signalPipe)
    {
        m_pKeys = &keys;
        m_pSignals = &signalPipe;
        if (keys.Active()) {
            m_keyNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
            QObject::connect(m_keyNotifier.get(), &QSocketNotifier::activated, this, [this] { OnKeys(); });
        }
        if (signalPipe.ReadFd() >= 0) {
            m_signalNotifier = std::make_unique<QSocketNotifier>(signalPipe.ReadFd(), QSocketNotifier::Read);
            QObject::connect(m_signalNotifier.get(), &QSocketNotifier::activated, this, [this] { OnSignal(); });
        }
        QObject::connect(&m_doc, &CModuleDoc::playingChanged, this, [this](bool playing) { OnPlayingChanged(playing); });
        QObject::connect(&m_doc, &CModuleDoc::deviceLost, this, [this](const QString& why) { OnDeviceLost(why); });
        QObject::connect(&m_doc, &CModuleDoc::songFollowed, this, [this] { SongStarted(); });
        if (m_bStatusLine && m_doc.m_bPlaying)
            m_redraw.start();
    }

    void Draw()
    {
        // A song heard but not named yet would mix its rows with the last one's length.
        if (m_doc.m_pModule && m_doc.SongToken() != m_nAnnounced)
            return;
        m_status.bPlaying = m_doc.m_bPlaying;
        m_status.nPositionEnd = m_doc.m_nPosMax;
        m_nBuffers = std::max(m_nBuffers, m_doc.m_nBuffers);
        m_status.nPlayedMs = m_doc.m_pModule ? m_doc.m_pModule->ShownTimeMs(m_doc.HeardTimeMs(), m_nPlayingMs) : 0;
        m_status.nPosition = static_cast<std::int32_t>(m_doc.HeardPosition());
        m_status.nVolume = m_doc.Volume();
        TakeLevels();
        if (!m_bStatusLine)
            return;
        const std::string line = FormatStatus(m_status, TerminalWidth() - 1);
        if (line == m_strLastLine)
            return;
        m_strLastLine = line;
        // Back to the start of the line, the new text, and the rest of the old one cleared.
        std::fprintf(stdout, "\r%s\x1b[K", line.c_str());
        std::fflush(stdout);
    }

    // Takes the status line off the terminal, the cursor left at its start.
    void ClearLine()
    {
        if (m_bStatusLine && !m_strLastLine.empty())
            std::fputs("\r\x1b[K", stdout);
        m_strLastLine.clear();
    }

    // Ends the status line so that what follows starts on a line of its own.
    void EndLine()
    {
        if (m_bStatusLine && !m_strLastLine.empty())
            std::fputs("\n", stdout);
        m_strLastLine.clear();
    }

    int ExitCode() const { return m_nExitCode; }

    // How the device fared, for --stats.
    void PrintStats() const
    {
        const WaveOutStats stats = m_doc.PlaybackStats();
        const std::string emptiest =
            stats.nEmptiest == WaveOutStats::kUnmeasured ? std::string("-") : std::to_string(stats.nEmptiest);
        std::printf("late refills: %u; buffers queued: fullest %u, emptiest %s, of %u\n", stats.nLateRefills,
                    stats.nFullest, emptiest.c_str(), m_nBuffers);
    }

private:
    // Each channel's meter from the levels kept for what is heard; stopped, none sounds.
    void TakeLevels()
    {
        const TickMoment* heard = m_doc.HeardMoment();
        const double seconds = m_sinceLevels.isValid() ? m_sinceLevels.restart() / 1000.0 : 0.0;
        if (!m_sinceLevels.isValid())
            m_sinceLevels.start();
        m_status.nChannels = m_doc.m_pModule ? std::min<std::uint32_t>(m_doc.m_pModule->m_nChannels, kMaxMeters) : 0;
        for (std::uint32_t c = 0; c < m_status.nChannels; ++c) {
            if (!heard)
                m_meters[c].Reset();
            m_status.levels[c] = heard ? m_meters[c].Update(heard->channels[c].nLevel, seconds) : 0.0;
        }
    }

    static int TerminalWidth()
    {
        winsize size{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return size.ws_col;
        return kDefaultWidth;
    }

    void OnKeys()
    {
        for (int key = m_pKeys->ReadKey(); key >= 0; key = m_pKeys->ReadKey()) {
            switch (key) {
            case ' ':
                if (m_doc.m_bPlaying) {
                    m_bStoppedByUser = true;
                    m_doc.OnModuleStop();
                } else {
                    m_doc.OnModulePlay();
                }
                break;
            case ',':
                if (m_doc.OnUpdateModuleStop())
                    m_doc.OnPatternPrev();
                break;
            case '.':
                if (m_doc.OnUpdateModuleStop())
                    m_doc.OnPatternNext();
                break;
            case 'n':
            case 'p':
                GoToFile(key == 'n' ? 1 : -1);
                break;
            case '+':
            case '=':  // the same key, unshifted, on most layouts
            case '-':
                m_doc.SetVolume(m_doc.Volume() + (key == '-' ? -kVolumeStep : kVolumeStep));
                break;
            case 'q':
            case 'Q':
                Quit(kExitOk);
                return;
            default:
                break;
            }
        }
        Draw();
    }

    // The next or previous file, playing; nothing at either end of the list.
    void GoToFile(int step)
    {
        const std::uint64_t token = m_doc.SongToken();
        if ((step < 0 && token <= 1) || (step > 0 && token >= m_paths.size()))
            return;
        // Its own open stops what plays; that is no end of the songs. When no file there loads,
        // what played goes on, and its end is the end.
        m_bStoppedByUser = true;
        if (!OpenFrom(static_cast<std::uint64_t>(static_cast<std::int64_t>(token) + step), step))
            m_bStoppedByUser = false;
    }

    void OnSignal()
    {
        if (const int signal = m_pSignals->Take())
            Quit(kExitBySignal + signal);
    }

    void OnPlayingChanged(bool playing)
    {
        if (playing && m_bStatusLine)
            m_redraw.start();
        else
            m_redraw.stop();
        Draw();
        if (playing) {
            m_bStoppedByUser = false;
            SongStarted();
            return;
        }
        // The device went away: OnDeviceLost, which comes next, says so and quits.
        if (!m_doc.DeviceLostReason().isEmpty())
            return;
        // Stopped without being asked to: the song has ended (or the device gave up).
        if (!m_bStoppedByUser)
            Quit(kExitOk);
    }

    void OnDeviceLost(const QString& why)
    {
        EndLine();
        PrintError("", "playback stopped: " + why.toStdString());
        Quit(kExitNoSoundDevice);
    }

    void Quit(int exitCode)
    {
        m_nExitCode = exitCode;
        m_bStoppedByUser = true;
        m_doc.OnModuleStop();
        QCoreApplication::exit(0);
    }

    CModuleDoc& m_doc;
    const int m_nQuality;
    const bool m_bLoop;
    const PlaybackOptions m_Playback;
    const bool m_bStatusLine;
    PlayStatus m_status;
    std::string m_strLastLine;
    bool m_bStoppedByUser = false;
    int m_nExitCode = kExitOk;
    std::uint32_t m_nBuffers = 0;  // in the ring, as many as a start prepared
    static constexpr std::uint32_t kMaxMeters = 16;
    CLevelMeter m_meters[kMaxMeters];
    QElapsedTimer m_sinceLevels;
    QTimer m_redraw;
    TerminalKeys* m_pKeys = nullptr;
    TerminalSignals* m_pSignals = nullptr;
    std::unique_ptr<QSocketNotifier> m_keyNotifier;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
    const std::vector<std::string> m_paths;
    bool m_bAnyFailed = false;
    std::uint64_t m_nAnnounced = 0;  // the token of the song last named
    std::uint64_t m_nPlayingMs = 0;  // what its end plays, as its length on the status line
};

}  // namespace

int RunPlay(const CommandArgs& args)
{
    std::string error;
    std::optional<ParsedArgs> parsed = ParseArguments(args, kOptions, error);
    if (!parsed) {
        PrintUsageError("play", error);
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
        std::printf(kPlayHelp, QualityTableText().c_str(), SongEndOptionsHelp(15).c_str(),
                    (EngineOptionsHelp(15) + SoundOptionsHelp(15)).c_str());
        return kExitOk;
    }
    if (parsed->positional.empty()) {
        PrintUsageError("play", "no module file given");
        return kExitUsage;
    }
    int quality = kDefaultQuality;
    if (const std::string* text = parsed->Value("quality")) {
        const std::optional<std::int64_t> value = ParseInteger(*text);
        if (!value) {
            PrintUsageError("play", "--quality needs a whole number, not '" + *text + "'");
            return kExitUsage;
        }
        // Any number outside 0..11 counts as 0, as the player's setting does; huge ones must
        // not wrap into range.
        quality = *value >= 0 && *value < kQualityCount ? static_cast<int>(*value) : 0;
    }
    const bool loop = parsed->Has("loop");
    std::optional<PlaybackOptions> playback = ReadEngineOptions(*parsed, error);
    if (!playback || !ReadSongEndOptions(*parsed, loop, *playback, error)) {
        PrintUsageError("play", error);
        return kExitUsage;
    }
    const std::optional<int> volume = ReadVolumeOption(*parsed, error);
    if (!volume) {
        PrintUsageError("play", error);
        return kExitUsage;
    }
    const bool stats = parsed->Has("stats");
    const std::vector<std::string>& paths = parsed->positional;

    int qtArgc = 1;
    char qtName[] = "zorbu-cli";
    char* qtArgv[] = {qtName, nullptr};
    QCoreApplication app(qtArgc, qtArgv);

    std::string deviceError;
    CModuleDoc doc;
    doc.SetVolume(*volume);
    TerminalPlayer player(doc, quality, loop, *playback, paths);
    doc.SetMainFrame(&player);
    doc.SetFirstView(&player);
    doc.SetSongSequence(&player);
    doc.SetWaveOutFactory([&deviceError] { return std::make_unique<ReportingWaveOut>(deviceError); });
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &doc,
                     &CModuleDoc::OnIdle);

    TerminalSignals signalPipe;
    // Keys are taken from before the first status line: the terminal turned raw later would
    // throw away a key pressed in answer to it.
    TerminalKeys keys;
    // The first file that loads plays; the cause of each that does not is said.
    if (!player.OpenFrom(1, 1))
        return kExitLoadFailure;
    bool started = false;
    QObject::connect(&doc, &CModuleDoc::playingChanged, [&started](bool playing) { started = started || playing; });
    QCoreApplication::sendPostedEvents();  // the Play command the open posted
    if (!started) {
        player.EndLine();
        PrintError("no sound device",
                   (deviceError.empty() ? std::string("the device cannot play") : deviceError) +
                       "; use `zorbu-cli render` to write a WAV file instead");
        doc.OnCloseDocument();
        return kExitNoSoundDevice;
    }
    player.SongStarted();

    int exitCode = kExitOk;
    {
        player.Listen(keys, signalPipe);
        player.Draw();
        if (doc.m_bPlaying)
            app.exec();
        player.Draw();
        player.EndLine();
        exitCode = player.ExitCode();
        if (exitCode == kExitOk && (player.AnyFailed() || refused))
            exitCode = kExitLoadFailure;
        if (stats)
            player.PrintStats();
        doc.OnCloseDocument();
        QCoreApplication::sendPostedEvents();
    }
    return exitCode;
}
