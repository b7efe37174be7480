// The player's single document: the loaded module, the ring of buffers it streams through the
// waveform-output device, the position range the view's slider shows, and the commands Play,
// Stop, Previous pattern and Next pattern.
//
// Everything runs on the UI thread. The device reports each played buffer by posting a
// WaveOutDoneEvent to the view's message target; the view passes it (and the PlayCommandEvent
// the document posts after an open) to HandleViewEvent, which refills and requeues the buffer.
// Playback operations fail silently: a command that cannot be carried out has no effect.
//
// The shell wires the document up before the first open:
//   doc.SetMainFrame(&frame);            // quality, loop and playback settings; null = none
//   doc.SetFirstView(&view);             // message target and slider; null = no view
//   doc.SetWaveOutFactory(...);          // the SDL device in the program, a fake in tests
//   doc.SetWaitCursorHooks(...);         // optional; no-op by default
// and calls OnIdle() whenever its event loop is about to wait.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "load_failure.h"
#include "stream_timeline.h"
#include "song_sequence.h"
#include "volume_ramp.h"
#include "wave_out.h"

class CModuleFile;
class IAudioSettings;
class IModuleView;

// The device format for a QualityIndex (outside 0..11 counts as 0).
WaveFormat WaveFormatForQuality(int quality);

class CModuleDoc : public QObject {
    Q_OBJECT

public:
    // Up to this many buffers of a tenth of a second each are queued at the device.
    static constexpr std::uint32_t kMaxBuffers = 16;
    // Fewer prepared buffers than this and the device is not used at all.
    static constexpr std::uint32_t kMinBuffers = 2;
    // Songs of the sequence that do not load, passed over in one go at a song's end before the
    // document gives up following and lets playback end.
    static constexpr std::uint32_t kMaxSongsPassedOver = 32;

    explicit CModuleDoc(QObject* parent = nullptr);
    // Releases whatever OnCloseDocument has not released.
    ~CModuleDoc() override;

    // --- Wiring (see above). The objects passed must outlive their attachment.
    void SetMainFrame(IAudioSettings* frame) { m_pMainFrame = frame; }
    void SetFirstView(IModuleView* view) { m_pFirstView = view; }
    void SetWaveOutFactory(WaveOutFactory factory) { m_waveOutFactory = std::move(factory); }
    // Called around work that may take a noticeable time; calls nest, as the shell counts them.
    void SetWaitCursorHooks(std::function<void()> begin, std::function<void()> end);
    // What follows each song: when a song's renderer comes to its end, the next song of the
    // sequence is loaded in the settings of the moment and, when its output format is the one the
    // device plays, its first buffers follow the last of the song that ends, without a gap and
    // without closing the device. The document takes the new song over once it is heard
    // (songFollowed). Null: a song that ends stops playback (songEnded).
    void SetSongSequence(ISongSequence* sequence) { m_pSequence = sequence; }
    // The sequence's token for the song just opened; 0 for one of no sequence.
    void SetSongToken(std::uint64_t token) { m_nSongToken = token; }
    std::uint64_t SongToken() const { return m_nSongToken; }

    // --- The document's life
    // The empty document of start-up and of File > New: the path is cleared, and a module that is
    // loaded (and playing) stays as it is.
    bool OnNewDocument();
    // Loads the file with the format, loop setting and playback options the main frame holds
    // now; once it has loaded, it replaces the old module (which stops) and the Play command is
    // posted to the view. False when there is no main frame, no path, or the file does not load:
    // then the old module stays as it was, playing or not, and LastLoadFailure() says why.
    // The path is the file system's own bytes: a name need not be valid text in any encoding.
    bool OnOpenDocument(const QByteArray& path);
    // A path given as text, as a file dialog returns it: taken in the local 8-bit encoding.
    bool OnOpenDocument(const QString& path);
    // Why the last open or reload did not load; empty after one that did.
    const LoadFailure& LastLoadFailure() const { return m_lastLoadFailure; }
    // Whether the main frame's settings now differ from those the loaded module plays by.
    bool SettingsChanged() const;
    // Loads the open file again in the main frame's settings (Setup changed them) and puts it in
    // place of the module: a song that played goes on from RestartPosition() in the new format,
    // a stopped one stays stopped at its position. False, with the module left as it was, when
    // there is nothing to reload or the file no longer loads (see LastLoadFailure()).
    bool ApplySettings();
    // Where a song starts again when it is loaded anew: the row heard now, or the position Play
    // would start from when stopped.
    std::int32_t RestartPosition() const;
    // The document is never modified: succeeds without writing anything.
    bool OnSaveDocument(const QString& path);
    // Stops playback and deletes the module.
    void OnCloseDocument();
    // While playing, moves the view's slider to the row being heard. Cheap and safe to call on
    // every pass of the event loop.
    void OnIdle();

    // The open file's path, in the file system's bytes; empty for the empty document.
    const QByteArray& GetPathName() const { return m_strPathName; }
    void SetPathName(const QByteArray& path) { m_strPathName = path; }

    // --- Commands
    // Starts from m_nPos (from the top when at the last row or beyond): opens the device, renders
    // the whole ring while it is paused, then lets it play.
    void OnModulePlay();
    // Cuts playback at once: the device is reset (it hands every queued buffer back) and closed.
    // The slider keeps the row heard last, and Play goes on from there.
    void OnModuleStop();
    // Row 0 of the pattern before, or after, the one heard. While playing, the jump is heard at
    // once: what is queued from the old place is dropped and the ring is filled from the new one.
    void OnPatternPrev();
    void OnPatternNext();
    // Whether Play, and Stop with the two pattern jumps, are enabled.
    bool OnUpdateModulePlay() const { return !m_bPlaying; }
    bool OnUpdateModuleStop() const { return m_bPlaying; }

    // The seek, from the slider: clamps to m_nPosMin..m_nPosMax-1, stores it as m_nPos and moves
    // the module there, playing or not; while playing it is heard at once, as a jump is.
    void SetPlayPosition(std::int32_t position);

    // --- What is heard. While playing, the device says how far it has played and the timeline
    // kept while rendering says what the song was doing there; while stopped, what was heard
    // last stays. Everything shown is drawn from these, never from the module itself.
    // The row heard now, the place to start from again when playback has to be restarted; while
    // stopped, the row heard last (or sought to since).
    SongPosition HeardPosition() const;
    // The song's playing time heard now, in milliseconds: from the song's top along the way it
    // goes; after a seek or a jump, from the time the song's first pass reaches that row.
    std::uint64_t HeardTimeMs() const;
    // The kept tick heard now: position, speed, tempo and each channel. Null while stopped.
    const TickMoment* HeardMoment() const;
    // How the streams fared on the device since the module was opened (late refills, the
    // fullest and emptiest the ring got).
    WaveOutStats PlaybackStats() const;
    // Why playback stopped by itself when the device went away; empty otherwise. Cleared by Play.
    const QString& DeviceLostReason() const { return m_strDeviceLost; }

    // --- Channels
    // Channels that add nothing to the mix, bit c for channel c + 1; their part of the song runs
    // on unheard. While playing, the change is heard at once: what is queued is rendered again
    // from the frame being heard. It stays for the module loaded (Setup applying new settings
    // included); another file starts with every channel heard, or as the settings say.
    void SetChannelMask(std::uint32_t muted);
    std::uint32_t ChannelMask() const;
    // The listener's volume, 0 to 100 % of the song's own level, for every module from now on.
    // While playing, the change is heard at once, ramped (see CVolumeRamp): what is queued is
    // rendered again from the frame being heard. 100 % leaves the stream exactly as rendered.
    void SetVolume(int percent);
    int Volume() const { return m_volume.Percent(); }
    // Whether each channel's level is kept (HeardMoment()'s nLevel), for meters; off, the
    // default, rendering costs nothing more. Stays for every module opened after.
    void SetLevelMetering(bool on);

    // --- Device messages, for the view's event handler. True when the event was the document's
    // (a WaveOutDoneEvent or a PlayCommandEvent) and has been handled.
    bool HandleViewEvent(QEvent* event);
    // One buffer of the given device has come back. Counts only for the device open now: a
    // completion from a device that has since closed changes nothing.
    void OnWaveOutDone(WaveOutId device);

    // --- Streaming
    // Opens the device with the first view as message target and prepares up to kMaxBuffers
    // buffers; true when it is open with at least kMinBuffers. A failed first open is retried once.
    bool OpenWaveDevice();
    // Releases the buffers (last prepared first) and closes the device. Only with nothing queued.
    void CloseWaveDevice();
    // Renders into and queues every free buffer in ring order. False when there is no device, no
    // module or no playback, or when the device refused a buffer (then the next completion tries
    // the same buffer again; with nothing queued none would come, so playback stops instead);
    // true otherwise, including when the song has ended (see m_bDraining).
    bool FillBuffers();

    // --- State, read by the view and by tests
    CModuleFile* m_pModule = nullptr;               // owned; null when none is loaded
    std::unique_ptr<IWaveOut> m_hWaveOut;           // the open device; null while closed
    std::uint32_t m_nBuffers = 0;                   // prepared buffers: 0 closed, 2..16 open
    std::uint32_t m_nQueued = 0;                    // written and not yet come back
    std::uint32_t m_nNextBuffer = 0;                // ring index of the next buffer to fill
    std::int32_t m_nBytesPerFrame = 0;              // 1, 2 or 4
    std::int32_t m_nSampleRate = 0;                 // Hz
    std::int32_t m_nBufferBytes = 0;                // (rate / 10) x bytes per frame
    WaveHeader* m_pBuffers[kMaxBuffers] = {};       // entries below m_nBuffers are prepared
    std::int32_t m_nPosMin = 0;                     // SongPosition range of the slider,
    std::int32_t m_nPosMax = 0;                     //   upper end exclusive (orders x 64)
    std::int32_t m_nPos = 0;                        // what the slider shows; Play starts here
    bool m_bPlaying = false;
    WaveFormat m_WaveFormat;                        // the loaded module's output format
    // The song has ended while playing: nothing more is queued, and playback stops when the last
    // buffer already queued comes back, so the end of the song is heard in full.
    bool m_bDraining = false;

Q_SIGNALS:
    // m_bPlaying changed: the shell refreshes its command states, the terminal player its line.
    void playingChanged(bool playing);
    // Play could not start, or the stream could not go on, because of the device: which device
    // (as its Name() says) and why. Playback is stopped by then.
    void deviceFailed(const QString& device, const QString& cause);
    // The device went away while playing and playback has stopped (playingChanged came first).
    // Emitted once per loss; reason says what happened, in words for the user.
    void deviceLost(const QString& reason);
    // Playback has stopped because the song came to its end by itself (not by Stop, a new file
    // or the device): the queue goes on with its next file. Emitted from inside the refill, so a
    // receiver that opens another file is connected queued.
    void songEnded();
    // The song of this token, which followed the last one without a gap, is heard now: the
    // document holds it, with its path, range and position (from its top).
    void songFollowed(std::uint64_t token);

private:
    void BeginWaitCursor();
    void EndWaitCursor();
    void SetPlaying(bool playing);
    void DeleteModule();
    // Loads the path in the main frame's settings; null with m_lastLoadFailure set when it fails.
    std::unique_ptr<CModuleFile> Load(const QByteArray& path);
    // Stops what plays and puts the loaded module in place of the old one, with its format.
    // keepDevice: a device open in the same format stays open for the Play that follows (see
    // StopKeepingDevice).
    void Install(std::unique_ptr<CModuleFile> module, bool keepDevice = false);
    void ReportDeviceFailure(const IWaveOut* device, const QString& cause);
    // Position the view shows for the sequencer's current row.
    std::int32_t CurrentSongPosition() const;
    // Moves the playing song: the module goes to the position and, while playing, what is
    // queued is dropped and the ring filled again from there.
    void MoveTo(SongPosition position);
    // The song's clock at a row, in frames: when its first pass plays it.
    std::uint64_t ClockAt(SongPosition position) const;
    // What the device says it has played, as the timeline kept it.
    struct Heard {
        const TickMoment* pMoment = nullptr;  // null: nothing kept is heard
        std::uint64_t nClock = 0;             // the song's clock there, in frames
    };
    Heard HeardNow() const;
    // Takes the heard row and time into m_nPos, m_nHeardPos and m_nHeardClock while playing.
    void KeepHeard();
    void StopPlayback();
    // Stops what plays but leaves the device open, its queue dropped, for the next song to play
    // on: closing a device waits for its audio thread (SDL sleeps out a few callback periods,
    // over 100 ms at 44,100 Hz), which would hold up the window at every change of song.
    void StopKeepingDevice();
    // Drops what is queued and fills the ring again from the frame being heard, with the song
    // in the state it was in there; false when nothing kept is heard.
    bool RenderAgainFromHeard();
    // The song has ended by itself and the last of it has played.
    void OnSongEnd();
    void CheckDevice();
    // The module the renderer plays now: the document's own, or the last song to follow it.
    CModuleFile* RenderModule() const;
    // At the renderer's end of a song: loads the next song of the sequence to render on; false
    // when none follows (or the format the settings give now is another one).
    bool FollowWithNext();
    // The songs that follow and are heard by now become the document's.
    void TakeOverHeardSongs();
    // Songs that follow but are not heard yet are dropped: what plays is cut, moved or rendered
    // again, and the document's own song is the one to go on from.
    void DropFollowingSongs();
    void FoldStats(const WaveOutStats& stats);

    IAudioSettings* m_pMainFrame = nullptr;
    IModuleView* m_pFirstView = nullptr;
    WaveOutFactory m_waveOutFactory;
    std::function<void()> m_beginWaitCursor;
    std::function<void()> m_endWaitCursor;
    QByteArray m_strPathName;
    LoadFailure m_lastLoadFailure;
    // The settings the loaded module was made with.
    int m_nLoadedQuality = 0;
    bool m_bLoadedLoop = false;
    PlaybackOptions m_LoadedOptions;

    // What the song was doing in the audio queued, and where that audio lies: frames written
    // since the device opened, and the song's clock at the next frame to be rendered.
    CStreamTimeline m_timeline;
    std::uint64_t m_nStreamFrames = 0;
    std::uint64_t m_nClockFrames = 0;
    std::uint64_t m_nHeardClock = 0;  // the song's clock heard last, in frames
    SongPosition m_nHeardPos = 0;
    // Completions still to come for buffers that a jump or seek took back from the device.
    std::uint32_t m_nStaleDone = 0;
    // While the device is open, it is looked at this often for having gone away.
    QTimer m_deviceWatch;
    QString m_strDeviceLost;
    WaveOutStats m_stats;  // of the devices closed since the module was opened
    bool m_bLevelMetering = false;
    CVolumeRamp m_volume;

    ISongSequence* m_pSequence = nullptr;
    std::uint64_t m_nSongToken = 0;
    // Songs rendered after the document's own, in order, not yet heard: each takes over at the
    // stream frame where its first buffer starts.
    struct FollowingSong {
        std::unique_ptr<CModuleFile> module;
        QByteArray path;
        std::uint64_t nToken = 0;
        std::uint64_t nStartFrame = 0;
    };
    std::deque<FollowingSong> m_following;
};
