#include "module_doc.h"

#include <QCoreApplication>
#include <QFile>

#include <new>

#include "audio_settings.h"
#include "module_file.h"
#include "module_load.h"
#include "module_view.h"
#include "play_command_event.h"
#include "quality.h"

namespace {

constexpr std::int32_t kRowsPerOrder = 64;
// Clears the row bits of a SongPosition: row 0 of its order.
constexpr std::int32_t kOrderMask = 0xFFC0;
// How often the open device is looked at for having gone away: playback stops well within a
// second of it.
constexpr int kDeviceWatchMs = 200;
constexpr std::uint64_t kMsPerSecond = 1000;

// Whether a song in format b plays on the device open in format a (and so in buffers of the
// same size, which the format gives).
bool IsSameStream(const WaveFormat& a, const WaveFormat& b)
{
    return a.nSamplesPerSec == b.nSamplesPerSec && a.nChannels == b.nChannels && a.wBitsPerSample == b.wBitsPerSample;
}

// Ends the wait cursor however the scope is left, an exception from the loader included.
class WaitCursorScope {
public:
    WaitCursorScope(const std::function<void()>& begin, const std::function<void()>& end) : m_end(end)
    {
        if (begin)
            begin();
    }
    ~WaitCursorScope()
    {
        if (m_end)
            m_end();
    }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    const std::function<void()>& m_end;
};

// One buffer: the header, with its sample data right behind it in the same block.
WaveHeader* AllocateBuffer(std::uint32_t dataBytes)
{
    void* block = ::operator new(sizeof(WaveHeader) + dataBytes, std::nothrow);
    if (!block)
        return nullptr;
    auto* header = new (block) WaveHeader;
    header->lpData = reinterpret_cast<std::uint8_t*>(header + 1);
    header->dwBufferLength = dataBytes;
    header->dwFlags = kWaveHeaderDone;
    return header;
}

void FreeBuffer(WaveHeader* header)
{
    header->~WaveHeader();
    ::operator delete(header);
}

}  // namespace

WaveFormat WaveFormatForQuality(int quality)
{
    const OutputFormat out = QualityFormat(quality);
    WaveFormat f;
    f.wFormatTag = kWaveFormatPcm;
    f.nChannels = out.bStereo ? 2 : 1;
    f.nSamplesPerSec = out.nRate;
    f.nAvgBytesPerSec = out.nRate * out.nBytesPerFrame;
    f.nBlockAlign = static_cast<std::uint16_t>(out.nBytesPerFrame);
    f.wBitsPerSample = out.b16Bit ? 16 : 8;
    f.cbSize = 0;
    return f;
}

QEvent::Type PlayCommandEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CModuleDoc::CModuleDoc(QObject* parent) : QObject(parent)
{
    m_deviceWatch.setInterval(kDeviceWatchMs);
    connect(&m_deviceWatch, &QTimer::timeout, this, &CModuleDoc::CheckDevice);
}

CModuleDoc::~CModuleDoc()
{
    // Normally OnCloseDocument has done this; a shell torn down early must still not leave the
    // device playing from freed buffers.
    if (m_hWaveOut) {
        m_hWaveOut->Reset();
        CloseWaveDevice();
    }
    DeleteModule();
}

void CModuleDoc::SetWaitCursorHooks(std::function<void()> begin, std::function<void()> end)
{
    m_beginWaitCursor = std::move(begin);
    m_endWaitCursor = std::move(end);
}

void CModuleDoc::BeginWaitCursor()
{
    if (m_beginWaitCursor)
        m_beginWaitCursor();
}

void CModuleDoc::EndWaitCursor()
{
    if (m_endWaitCursor)
        m_endWaitCursor();
}

void CModuleDoc::SetPlaying(bool playing)
{
    if (m_bPlaying == playing)
        return;
    m_bPlaying = playing;
    Q_EMIT playingChanged(playing);
}

void CModuleDoc::ReportDeviceFailure(const IWaveOut* device, const QString& cause)
{
    const std::string name = device ? device->Name() : std::string();
    Q_EMIT deviceFailed(name.empty() ? tr("the sound device") : QString::fromStdString(name), cause);
}

void CModuleDoc::DeleteModule()
{
    delete m_pModule;
    m_pModule = nullptr;
}

std::int32_t CModuleDoc::CurrentSongPosition() const
{
    return static_cast<std::int32_t>(m_pModule->m_nOrder) * kRowsPerOrder + static_cast<std::int32_t>(m_pModule->m_nRow);
}

// --- The document's life

bool CModuleDoc::OnNewDocument()
{
    m_strPathName.clear();
    return true;
}

std::unique_ptr<CModuleFile> CModuleDoc::Load(const QByteArray& path)
{
    const OutputFormat out = QualityFormat(m_pMainFrame->Quality());
    LoadOutcome outcome =
        LoadModuleFrom(path.toStdString(), out, m_pMainFrame->Loop(), m_pMainFrame->Playback()).outcome;
    m_lastLoadFailure = std::move(outcome.failure);
    return std::move(outcome.module);
}

void CModuleDoc::Install(std::unique_ptr<CModuleFile> module, bool keepDevice)
{
    keepDevice = keepDevice && m_bPlaying && m_hWaveOut &&
                 IsSameStream(WaveFormatForQuality(m_pMainFrame->Quality()), m_WaveFormat);
    if (keepDevice)
        StopKeepingDevice();
    else if (m_bPlaying)
        OnModuleStop();
    DeleteModule();

    // The format is the one of the settings the module was loaded with, which Load read just now.
    m_nLoadedQuality = m_pMainFrame->Quality();
    m_bLoadedLoop = m_pMainFrame->Loop();
    m_LoadedOptions = m_pMainFrame->Playback();
    const OutputFormat out = QualityFormat(m_nLoadedQuality);
    // The song's clock is kept in frames: at another rate it counts on in the new one's.
    if (m_nSampleRate > 0)
        m_nHeardClock = m_nHeardClock * out.nRate / static_cast<std::uint64_t>(m_nSampleRate);
    m_nSampleRate = static_cast<std::int32_t>(out.nRate);
    m_nBytesPerFrame = static_cast<std::int32_t>(out.nBytesPerFrame);
    m_nQueued = 0;
    m_nBufferBytes = static_cast<std::int32_t>(BufferFrames(out) * out.nBytesPerFrame);
    m_WaveFormat = WaveFormatForQuality(m_nLoadedQuality);

    m_pModule = module.release();
    m_pModule->SetLevelMetering(m_bLevelMetering);
    m_timeline.Prepare(*m_pModule);
    m_nPosMin = 0;
    m_nPosMax = static_cast<std::int32_t>(m_pModule->GetSongLength()) * kRowsPerOrder;
}

bool CModuleDoc::OnOpenDocument(const QByteArray& path)
{
    m_lastLoadFailure = {};
    if (!m_pMainFrame || path.isEmpty())
        return false;
    WaitCursorScope wait(m_beginWaitCursor, m_endWaitCursor);

    // Loaded before anything else changes: a file that does not load leaves what plays alone.
    std::unique_ptr<CModuleFile> module = Load(path);
    if (!module)
        return false;
    Install(std::move(module), true);
    m_nPos = 0;
    m_nHeardPos = 0;
    m_nHeardClock = 0;
    m_stats = {};
    m_strDeviceLost.clear();
    if (m_pFirstView && m_pFirstView->MessageTarget())
        QCoreApplication::postEvent(m_pFirstView->MessageTarget(), new PlayCommandEvent);
    return true;
}

bool CModuleDoc::SettingsChanged() const
{
    return m_pMainFrame && m_pModule &&
           (m_pMainFrame->Quality() != m_nLoadedQuality || m_pMainFrame->Loop() != m_bLoadedLoop ||
            !(m_pMainFrame->Playback() == m_LoadedOptions));
}

std::int32_t CModuleDoc::RestartPosition() const
{
    return m_bPlaying && m_pModule ? static_cast<std::int32_t>(HeardPosition()) : m_nPos;
}

bool CModuleDoc::ApplySettings()
{
    m_lastLoadFailure = {};
    if (!m_pMainFrame || !m_pModule || m_strPathName.isEmpty())
        return false;
    WaitCursorScope wait(m_beginWaitCursor, m_endWaitCursor);
    std::unique_ptr<CModuleFile> module = Load(m_strPathName);
    if (!module)
        return false;
    const bool wasPlaying = m_bPlaying;
    const std::int32_t at = RestartPosition();
    const std::uint32_t muted = m_pModule->ChannelMask();
    // The classic sequencer's positioning keeps the speed and tempo it finds, and a fresh load
    // has the start's: without the pace heard, a song that set its own would go on at 6/125.
    std::uint32_t speed = m_pModule->m_nSpeed;
    std::uint32_t tempo = m_pModule->m_nTempo;
    if (const TickMoment* heard = HeardMoment()) {
        speed = heard->nSpeed;
        tempo = heard->nTempo;
    }
    Install(std::move(module));
    m_pModule->SetChannelMask(muted);
    if (!m_pModule->IsProTracker()) {
        m_pModule->m_nSpeed = speed;
        m_pModule->m_nTempo = tempo;
    }
    SetPlayPosition(at);
    if (wasPlaying)
        OnModulePlay();
    return true;
}

bool CModuleDoc::OnOpenDocument(const QString& path)
{
    return OnOpenDocument(QFile::encodeName(path));
}

bool CModuleDoc::OnSaveDocument(const QString&)
{
    return true;
}

void CModuleDoc::OnCloseDocument()
{
    OnModuleStop();
    DeleteModule();
    m_strPathName.clear();
}

void CModuleDoc::OnIdle()
{
    if (!m_bPlaying || !m_pFirstView || !m_pModule)
        return;
    TakeOverHeardSongs();
    KeepHeard();
    m_pFirstView->SetSliderPos(m_nPos);
}

// --- What is heard

CModuleDoc::Heard CModuleDoc::HeardNow() const
{
    Heard heard;
    if (!m_bPlaying || !m_hWaveOut || m_nBytesPerFrame <= 0 || m_nSampleRate <= 0)
        return heard;
    const std::uint64_t frame = m_hWaveOut->PlayedBytes() / static_cast<std::uint64_t>(m_nBytesPerFrame);
    const BufferMoments* buffer = nullptr;
    heard.pMoment = m_timeline.At(frame, &buffer);
    if (heard.pMoment) {
        // The clock runs on within the buffer.
        const std::uint64_t into = std::min<std::uint64_t>(frame - buffer->nStreamFrame, buffer->nFrames);
        heard.nClock = buffer->nClockFrame + into;
    }
    return heard;
}

void CModuleDoc::KeepHeard()
{
    const Heard heard = HeardNow();
    if (!heard.pMoment)
        return;
    m_nHeardPos = heard.pMoment->nPosition;
    m_nPos = static_cast<std::int32_t>(m_nHeardPos);
    m_nHeardClock = heard.nClock;
}

SongPosition CModuleDoc::HeardPosition() const
{
    if (const TickMoment* moment = HeardNow().pMoment)
        return moment->nPosition;
    return m_nHeardPos;
}

std::uint64_t CModuleDoc::HeardTimeMs() const
{
    const Heard heard = HeardNow();
    const std::uint64_t clock = heard.pMoment ? heard.nClock : m_nHeardClock;
    return m_nSampleRate > 0 ? clock * kMsPerSecond / static_cast<std::uint64_t>(m_nSampleRate) : 0;
}

const TickMoment* CModuleDoc::HeardMoment() const
{
    return HeardNow().pMoment;
}

WaveOutStats CModuleDoc::PlaybackStats() const
{
    WaveOutStats all = m_stats;
    if (m_hWaveOut) {
        const WaveOutStats now = m_hWaveOut->Stats();
        all.nLateRefills += now.nLateRefills;
        all.nFullest = std::max(all.nFullest, now.nFullest);
        all.nEmptiest = std::min(all.nEmptiest, now.nEmptiest);
    }
    return all;
}

void CModuleDoc::FoldStats(const WaveOutStats& stats)
{
    m_stats.nLateRefills += stats.nLateRefills;
    m_stats.nFullest = std::max(m_stats.nFullest, stats.nFullest);
    m_stats.nEmptiest = std::min(m_stats.nEmptiest, stats.nEmptiest);
}

// --- Commands

void CModuleDoc::OnModulePlay()
{
    if (m_bPlaying || !m_pMainFrame || !m_pModule)
        return;
    if (m_nPos >= m_nPosMax - 1)
        m_nPos = m_nPosMin;
    m_pModule->SetSongPosition(static_cast<SongPosition>(m_nPos));
    // A device kept open from the song before (StopKeepingDevice) plays on.
    if (!m_hWaveOut && !OpenWaveDevice())
        return;
    // The clock starts at 0 from the song's top and otherwise goes on from what was heard.
    if (m_nPos == 0)
        m_nHeardClock = 0;
    m_nClockFrames = m_nHeardClock;
    m_timeline.MovedTo(*m_pModule, static_cast<SongPosition>(m_nPos));
    m_strDeviceLost.clear();
    SetPlaying(true);
    m_deviceWatch.start();

    BeginWaitCursor();
    m_hWaveOut->Pause();
    FillBuffers();
    // FillBuffers has stopped playback already if the song ended before anything was queued, or
    // if the device refused the very first buffer: then there is nothing to restart.
    if (m_hWaveOut)
        m_hWaveOut->Restart();
    EndWaitCursor();
}

void CModuleDoc::OnModuleStop()
{
    if (!m_bPlaying) {
        // A device kept for a Play that did not come.
        if (m_hWaveOut)
            StopPlayback();
        return;
    }
    TakeOverHeardSongs();
    KeepHeard();
    StopPlayback();
}

void CModuleDoc::StopPlayback()
{
    DropFollowingSongs();
    m_deviceWatch.stop();
    m_timeline.Clear();
    SetPlaying(false);
    m_bDraining = false;
    BeginWaitCursor();
    if (m_hWaveOut) {
        m_hWaveOut->Reset();
        // The reset handed every queued buffer back; their events name a device that is about to
        // close and will be ignored, so they are not counted here any more.
        m_nQueued = 0;
        CloseWaveDevice();
    }
    EndWaitCursor();
}

void CModuleDoc::StopKeepingDevice()
{
    TakeOverHeardSongs();
    KeepHeard();
    DropFollowingSongs();
    m_deviceWatch.stop();
    SetPlaying(false);
    m_bDraining = false;
    // As for a seek: the reset hands every queued buffer back, and their completions, still to
    // come from this same device, count for nothing.
    m_hWaveOut->Reset();
    m_nStaleDone += m_nQueued;
    m_nQueued = 0;
    m_timeline.Clear();
}

// The jumps count from the row heard: the renderer is up to the whole ring ahead of it, and a
// jump from there would skip the rest of the pattern being heard.
void CModuleDoc::OnPatternPrev()
{
    if (!m_pModule)
        return;
    const std::int32_t p = m_bPlaying ? static_cast<std::int32_t>(HeardPosition()) : CurrentSongPosition();
    const std::int32_t q = p < kRowsPerOrder ? 0 : p - kRowsPerOrder;
    m_bDraining = false;
    MoveTo(static_cast<SongPosition>(q & kOrderMask));
}

void CModuleDoc::OnPatternNext()
{
    if (!m_pModule)
        return;
    const std::int32_t from = m_bPlaying ? static_cast<std::int32_t>(HeardPosition()) : CurrentSongPosition();
    std::int32_t p = (from / kRowsPerOrder + 1) * kRowsPerOrder + from % kRowsPerOrder;
    if (p >= m_nPosMax)
        p = m_nPosMax - 1;
    m_bDraining = false;
    MoveTo(static_cast<SongPosition>(p & kOrderMask));
}

// --- Channels

void CModuleDoc::SetLevelMetering(bool on)
{
    m_bLevelMetering = on;
    if (m_pModule)
        m_pModule->SetLevelMetering(on);
}

std::uint32_t CModuleDoc::ChannelMask() const
{
    return m_pModule ? m_pModule->ChannelMask() : 0;
}

void CModuleDoc::SetChannelMask(std::uint32_t muted)
{
    if (!m_pModule || muted == m_pModule->ChannelMask())
        return;
    m_pModule->SetChannelMask(muted);
    if (m_bPlaying && m_hWaveOut)
        RenderAgainFromHeard();
}

void CModuleDoc::SetVolume(int percent)
{
    if (percent == m_volume.Percent())
        return;
    m_volume.SetPercent(percent);
    if (!m_bPlaying || !m_hWaveOut || !m_pModule)
        m_volume.Settle();
    else if (!RenderAgainFromHeard())
        m_volume.Settle();
}

bool CModuleDoc::RenderAgainFromHeard()
{
    TakeOverHeardSongs();
    DropFollowingSongs();
    const std::uint64_t frame = m_hWaveOut->PlayedBytes() / static_cast<std::uint64_t>(m_nBytesPerFrame);
    const BufferMoments* buffer = nullptr;
    if (!m_timeline.At(frame, &buffer) || frame < buffer->nStreamFrame)
        return false;
    const std::uint64_t into = std::min<std::uint64_t>(frame - buffer->nStreamFrame, buffer->nFrames);
    const std::uint64_t clock = buffer->nClockFrame + into;
    m_pModule->RestoreSnapshot(buffer->snapshot);
    m_hWaveOut->Reset();
    m_nStaleDone += m_nQueued;
    m_nQueued = 0;
    m_timeline.Clear();
    // The frames of the buffer that have been heard are rendered again and go nowhere, into
    // the ring's first buffer: free now, and filled for real next.
    WaveHeader* scratch = m_pBuffers[m_nNextBuffer];
    for (std::uint64_t left = into; left > 0;) {
        const std::uint64_t frames = std::min<std::uint64_t>(left, static_cast<std::uint64_t>(m_nBufferBytes / m_nBytesPerFrame));
        if (m_pModule->Render(scratch->lpData, static_cast<std::uint32_t>(frames * static_cast<std::uint64_t>(m_nBytesPerFrame))) == 0)
            break;
        left -= frames;
    }
    m_nClockFrames = clock;
    m_bDraining = false;
    FillBuffers();
    return true;
}

void CModuleDoc::MoveTo(SongPosition position)
{
    TakeOverHeardSongs();
    DropFollowingSongs();
    m_pModule->SetSongPosition(position);
    if (!m_bPlaying || !m_hWaveOut)
        return;
    // The audio queued from the old place is dropped, so that the new place is heard at once.
    // The reset hands every queued buffer back; their completions are still to come and count
    // for nothing.
    KeepHeard();
    m_hWaveOut->Reset();
    m_nStaleDone += m_nQueued;
    m_nQueued = 0;
    m_timeline.Clear();
    m_timeline.MovedTo(*m_pModule, position);
    m_nClockFrames = ClockAt(position);
    FillBuffers();
}

std::uint64_t CModuleDoc::ClockAt(SongPosition position) const
{
    return m_pModule->TimeAtPositionMs(position) * static_cast<std::uint64_t>(m_nSampleRate) / kMsPerSecond;
}

void CModuleDoc::SetPlayPosition(std::int32_t position)
{
    std::int32_t p = position;
    if (p >= m_nPosMax)
        p = m_nPosMax - 1;
    if (p < m_nPosMin)
        p = m_nPosMin;
    if (m_pModule) {
        // A seek while the end of the song plays out brings the song back: it goes on streaming.
        m_bDraining = false;
        MoveTo(static_cast<SongPosition>(p));
    }
    m_nPos = p;
    m_nHeardPos = static_cast<SongPosition>(p);
    if (m_pModule && !m_bPlaying)
        m_nHeardClock = ClockAt(m_nHeardPos);
}

// --- Device messages

bool CModuleDoc::HandleViewEvent(QEvent* event)
{
    if (event->type() == WaveOutDoneEvent::EventType()) {
        OnWaveOutDone(static_cast<WaveOutDoneEvent*>(event)->Device());
        return true;
    }
    if (event->type() == PlayCommandEvent::EventType()) {
        OnModulePlay();
        return true;
    }
    return false;
}

void CModuleDoc::OnWaveOutDone(WaveOutId device)
{
    if (!m_hWaveOut || device == kNoWaveOut || device != m_hWaveOut->Id())
        return;
    if (m_nStaleDone > 0) {
        --m_nStaleDone;
        return;
    }
    if (m_nQueued == 0)
        return;
    --m_nQueued;
    TakeOverHeardSongs();
    FillBuffers();
}

// --- Streaming

bool CModuleDoc::OpenWaveDevice()
{
    if (!m_pModule)
        return false;
    if (m_hWaveOut)
        return true;
    if (!m_pFirstView || !m_pFirstView->MessageTarget() || !m_waveOutFactory)
        return false;
    if (m_nBytesPerFrame <= 0 || m_nBufferBytes < m_nBytesPerFrame)
        return false;

    QObject* target = m_pFirstView->MessageTarget();
    std::unique_ptr<IWaveOut> device = m_waveOutFactory();
    if (!device) {
        ReportDeviceFailure(nullptr, tr("there is none"));
        return false;
    }
    // A device that is busy for a moment (another stream just closing) often opens at the second
    // try; a second failure is final.
    if (!device->Open(m_WaveFormat, target) && !device->Open(m_WaveFormat, target)) {
        const std::string error = device->LastError();
        ReportDeviceFailure(device.get(), error.empty() ? tr("it did not open") : QString::fromStdString(error));
        return false;
    }
    m_hWaveOut = std::move(device);

    m_nBuffers = 0;
    while (m_nBuffers < kMaxBuffers) {
        WaveHeader* header = AllocateBuffer(static_cast<std::uint32_t>(m_nBufferBytes));
        if (!header)
            break;
        if (!m_hWaveOut->PrepareHeader(header)) {
            FreeBuffer(header);
            break;
        }
        m_pBuffers[m_nBuffers++] = header;
    }
    if (m_nBuffers < kMinBuffers) {
        ReportDeviceFailure(m_hWaveOut.get(),
                            tr("it took only %1 of the %2 buffers it needs at least").arg(m_nBuffers).arg(kMinBuffers));
        CloseWaveDevice();
        return false;
    }
    m_nQueued = 0;
    m_nNextBuffer = 0;
    m_bDraining = false;
    m_nStaleDone = 0;
    m_nStreamFrames = 0;
    m_timeline.Clear();
    return true;
}

void CModuleDoc::CloseWaveDevice()
{
    if (!m_hWaveOut)
        return;
    while (m_nBuffers > 0) {
        --m_nBuffers;
        m_hWaveOut->UnprepareHeader(m_pBuffers[m_nBuffers]);
        FreeBuffer(m_pBuffers[m_nBuffers]);
        m_pBuffers[m_nBuffers] = nullptr;
    }
    FoldStats(m_hWaveOut->Stats());
    m_hWaveOut->Close();
    m_hWaveOut.reset();
}

bool CModuleDoc::FillBuffers()
{
    if (!m_hWaveOut || !m_pModule || !m_bPlaying)
        return false;
    if (m_bDraining) {
        // The song has ended: nothing more to queue. Stop once the last buffer is back.
        if (m_nQueued == 0)
            OnSongEnd();
        return true;
    }
    const std::uint32_t n = m_nBuffers;
    while (m_nQueued < n) {
        WaveHeader* header = m_pBuffers[m_nNextBuffer];
        CModuleFile* module = RenderModule();
        m_timeline.BeginBuffer(*module, m_nStreamFrames, m_nClockFrames);
        const std::uint32_t frames =
            module->Render(header->lpData, static_cast<std::uint32_t>(m_nBufferBytes), &m_timeline);
        header->dwBufferLength = frames * static_cast<std::uint32_t>(m_nBytesPerFrame);
        m_volume.Apply(header->lpData, frames, module->m_b16Bit != 0, module->m_bStereo ? 2u : 1u);
        if (frames == 0) {
            m_timeline.EndBuffer(*module, 0);
            // The next song renders on into this very buffer, right behind the last frame of
            // this one.
            if (FollowWithNext())
                continue;
            // Let what is queued play out; with nothing queued the end is now.
            m_bDraining = true;
            if (m_nQueued == 0)
                OnSongEnd();
            return true;
        }
        if (!m_hWaveOut->Write(header)) {
            m_timeline.EndBuffer(*module, 0);
            // With nothing queued no completion will come to try again: playback would stay
            // marked as running in silence.
            if (m_nQueued == 0) {
                const std::string error = m_hWaveOut->LastError();
                const QString cause = error.empty() ? tr("it refused the sound") : QString::fromStdString(error);
                const QString name = QString::fromStdString(m_hWaveOut->Name());
                OnModuleStop();
                Q_EMIT deviceFailed(name, cause);
            }
            return false;
        }
        m_timeline.EndBuffer(*module, frames);
        m_nStreamFrames += frames;
        m_nClockFrames += frames;
        m_nNextBuffer = m_nNextBuffer + 1 == n ? 0 : m_nNextBuffer + 1;
        ++m_nQueued;
    }
    return true;
}

CModuleFile* CModuleDoc::RenderModule() const
{
    return m_following.empty() ? m_pModule : m_following.back().module.get();
}

bool CModuleDoc::FollowWithNext()
{
    if (!m_pSequence || !m_pMainFrame)
        return false;
    // Another format needs the device opened again: the song ends, and the next one opens anew.
    if (!IsSameStream(WaveFormatForQuality(m_pMainFrame->Quality()), m_WaveFormat))
        return false;
    // A failure here is the sequence's to note, not the document's last open.
    const LoadFailure lastFailure = m_lastLoadFailure;
    std::uint64_t after = m_following.empty() ? m_nSongToken : m_following.back().nToken;
    for (std::uint32_t tries = 0; tries < kMaxSongsPassedOver; ++tries) {
        const QueuedSong song = m_pSequence->SongAfter(after);
        if (song.path.isEmpty())
            break;
        std::unique_ptr<CModuleFile> module = Load(song.path);
        if (!module) {
            m_pSequence->SongSkipped(song.nToken, m_lastLoadFailure);
            after = song.nToken;
            continue;
        }
        m_lastLoadFailure = lastFailure;
        module->SetLevelMetering(m_bLevelMetering);
        m_timeline.MovedTo(*module, 0);
        m_following.push_back({std::move(module), song.path, song.nToken, m_nStreamFrames});
        // Each song's clock counts from its own top.
        m_nClockFrames = 0;
        return true;
    }
    m_lastLoadFailure = lastFailure;
    return false;
}

void CModuleDoc::TakeOverHeardSongs()
{
    if (m_following.empty() || !m_hWaveOut || m_nBytesPerFrame <= 0)
        return;
    const std::uint64_t heard = m_hWaveOut->PlayedBytes() / static_cast<std::uint64_t>(m_nBytesPerFrame);
    while (!m_following.empty() && heard >= m_following.front().nStartFrame) {
        FollowingSong song = std::move(m_following.front());
        m_following.pop_front();
        DeleteModule();
        m_pModule = song.module.release();
        m_strPathName = song.path;
        m_nSongToken = song.nToken;
        m_nPosMin = 0;
        m_nPosMax = static_cast<std::int32_t>(m_pModule->GetSongLength()) * kRowsPerOrder;
        m_nPos = 0;
        m_nHeardPos = 0;
        m_nHeardClock = 0;
        Q_EMIT songFollowed(song.nToken);
    }
}

void CModuleDoc::DropFollowingSongs()
{
    m_following.clear();
}

void CModuleDoc::OnSongEnd()
{
    TakeOverHeardSongs();
    KeepHeard();
    // Where the renderer stopped, past the last row: the next Play starts from the top.
    m_nPos = CurrentSongPosition();
    StopPlayback();
    Q_EMIT songEnded();
}

void CModuleDoc::CheckDevice()
{
    if (!m_bPlaying || !m_hWaveOut || !m_hWaveOut->IsLost())
        return;
    const std::string why = m_hWaveOut->LastError();
    m_strDeviceLost = QString::fromStdString(why.empty() ? std::string("the sound device went away") : why);
    TakeOverHeardSongs();
    KeepHeard();
    StopPlayback();
    Q_EMIT deviceLost(m_strDeviceLost);
}
