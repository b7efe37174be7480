// One loaded tracker module: the song as read from the file (SongData), the output format it
// renders to, the playback options, and the running state of its sequencer (PlayState).
//
// Construction is the load; the result is read from m_nLoadState (kLoadComplete = usable). After
// that the file is never read again: ProcessTick, the position operations and Render work on
// memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file.h"
#include "play_state.h"
#include "playback_options.h"
#include "song.h"
#include "song_end.h"
#include "song_rules.h"
#include "subsongs.h"
#include "tick_observer.h"

namespace mix {
struct ShapedMix;
}
namespace tracker {
class TrackerModule;
struct FormatEntry;
struct TraceChannel;
}
class ProTrackerSamples;
class LoadCursor;
struct ModuleSnapshot;


// One channel as the Amiga's sound chip would hold it during the tick that ran last.
struct ChipChannel {
    std::uint32_t nPeriod;  // in effect, after arpeggio, vibrato and slides; 0 = never had one
    std::uint32_t nVolume;  // 0..64, after tremolo
    std::uint32_t nSample;  // 1-based number of what the last started note plays; 0 = none yet
};

class CModuleFile : public CFile, public SongData, public PlayState {
public:
    // Loads the file. Never fails by exception for a malformed file (see m_nLoadState); only an
    // operating-system error while reading raises CFileException. The options default to the
    // classic player's behaviour.
    CModuleFile(const char* fileName, std::uint32_t rate, bool b16Bit, bool bStereo, bool bLoop,
                const PlaybackOptions& options = {});
    // Loads a module from bytes already in memory (an archive's member, a decrunched file): the
    // same load, without a file to open.
    CModuleFile(const std::vector<std::uint8_t>& bytes, std::uint32_t rate, bool b16Bit, bool bStereo, bool bLoop,
                const PlaybackOptions& options = {});
    // The most of a file a load reads: the head, by which its format is told; for a MOD file what
    // its largest layout holds (every pattern of 32 channels, every sample of the longest
    // length); for the other formats a bound far above any real song.
    static constexpr std::uint64_t kProbeBytes = 4096;
    static constexpr std::uint64_t kMaxModBytes = modformat::FirstPatternOffset(modformat::kSamples31) +
                                                  std::uint64_t(kFilePatterns) * 32 * modformat::kPatternBytesPerChannel +
                                                  std::uint64_t(modformat::kSamples31) * 2 * 0xFFFF;
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t(512) << 20;
    ~CModuleFile() override;

    // One sequencer tick; Render calls it whenever m_nTickFrames runs out.
    void ProcessTick();

    // Orders in the song: before the first end marker (classic), or as the header's song length
    // says (ProTracker).
    std::uint32_t GetSongLength() const;
    // Also starts counting the passes of a song end again from there, a fade undone.
    void SetSongPosition(SongPosition position);
    // The row being played, as order x 64 + row (a row past 63 of a longer pattern counting as 63).
    SongPosition GetSongPosition() const { return m_nOrder * kRowsPerPattern + std::min(m_nRow, kRowsPerPattern - 1); }
    // Playing time of one pass through the song, in whole seconds (half a second rounds up).
    std::uint32_t GetSongDuration() const;
    // The same in milliseconds, rounded down.
    std::uint64_t GetSongDurationMs() const;
    // What the song's end plays, in milliseconds: one pass, or with a number of passes
    // (PlaybackOptions::end) those passes and the fade; looping for ever, one pass.
    std::uint64_t GetPlayingTimeMs() const;
    // A time played from the song's top as it is shown against the playing time (which the
    // caller keeps, as working it out walks the song): within the pass for a song looping for
    // ever, else never past the playing time (the last buffer runs on past the song's end).
    std::uint64_t ShownTimeMs(std::uint64_t playedMs, std::uint64_t playingMs) const;
    // Time and place along the first pass of the song, for seeking by time: the row playing at a
    // time from the start (the last row of the pass for a time beyond it), and the time at which
    // the pass first plays a row (or the first row after it that it plays; its end when none),
    // to the millisecond at or after the row's start, which the row at that time gives back.
    SongPosition PositionAtTimeMs(std::uint64_t ms) const;
    std::uint64_t TimeAtPositionMs(SongPosition position) const;
    // Rows the first pass plays, a row played again in a loop counted again, up to most: what
    // a walk along the pass costs (durations, times of rows, and ProTracker mode's positioning,
    // which takes the song's own way to the row).
    std::uint32_t FirstPassRows(std::uint32_t most) const;
    // Whether a song played from this position, without looping, reaches its end; false when
    // its jumps lead back to a row it has played, so that it would play for ever.
    bool SongEndsFrom(SongPosition position) const;
    // One pass played from the start of an order, as a fresh start there would play it: the
    // orders it plays and its length, by the song's rules (SongRules::WalkPassFrom). Order 0
    // gives the first pass.
    OrderPass PassFrom(std::uint32_t order) const;
    // The songs the module holds (see subsongs.h); always at least the first, from order 0. Play
    // one by SetSongPosition at its start order on a module as loaded.
    std::vector<Subsong> GetSubsongs() const;

    // Fills the buffer with whole frames in the module's output format and returns how many it
    // wrote; 0 once the song has ended (or for an unusable object, a null buffer, or less than
    // one frame of room). An observer, if given, sees every tick that runs in this call. With a
    // song end of a number of passes (PlaybackOptions::end), the buffer that holds the end has
    // only the frames up to it, and the fade's frames are scaled down.
    std::uint32_t Render(std::uint8_t* buffer, std::uint32_t size, ITickObserver* observer = nullptr);

    // What a channel holds during the tick that ran last, and which tick of its row that was,
    // counting from 0 (on through the repeats of a delayed row).
    ChipChannel GetChipChannel(std::uint32_t channel) const;
    std::uint32_t GetRowTick() const;

    std::uint32_t BytesPerFrame() const { return (m_b16Bit ? 2u : 1u) * (m_bStereo ? 2u : 1u); }
    bool HasEnded() const;
    // ProTracker mode plays MOD files only; a song of another format plays by its own tracker's rules.
    bool IsProTracker() const { return !m_pTracker && m_Options.mode == PlaybackMode::kProTracker; }

    // A song of the PC trackers' formats (S3M, XM, IT): its module, which plays it, or null for a
    // MOD file. The song's title, sample names and channel count are in SongData's fields as for a
    // MOD file; the play state's speed, tempo, order, row and passes follow its player tick by tick.
    const tracker::TrackerModule* Tracker() const { return m_pTracker.get(); }
    tracker::TrackerModule* Tracker() { return m_pTracker.get(); }
    // The format whose signature the file has, when its loader refused it (kFormatDamaged), and
    // the step that failed, in words.
    const tracker::FormatEntry* m_pDamagedFormat = nullptr;
    std::string m_strFormatFailure;
    // A tracker song's channel during the tick that ran last, as `trace` shows it.
    tracker::TraceChannel GetTraceChannel(std::uint32_t channel) const;
    // What the mixer plays for a channel: the classic record's voice or ProTracker's.
    VoiceState& VoiceAt(std::uint32_t channel) { return m_pRules->Voice(*this, channel); }
    const VoiceState& VoiceAt(std::uint32_t channel) const
    {
        return m_pRules->Voice(const_cast<CModuleFile&>(*this), channel);
    }
    // ProTracker mode's sample block, which its voices play from, and its size; 0 in classic mode.
    std::uint32_t SampleBlockBytes() const;
    const PlaybackOptions& Options() const { return m_Options; }

    // Channels that add nothing to the mix from the next Render on, bit c for channel c + 1. A
    // muted channel's sequencer state and voice run on exactly as if it were heard, so that it
    // comes back where the song has got to. 0, every channel heard, renders the classic output.
    void SetChannelMask(std::uint32_t muted);
    std::uint32_t ChannelMask() const;
    // With metering on, Render keeps each channel's peak contribution per tick; off, the default,
    // it does nothing extra.
    void SetLevelMetering(bool on);
    // Per channel, the largest |sample x volume| (0..32768) among the frames of the last tick
    // completed: read from a tick observer, the tick before the one starting. 0 while metering
    // is off, and for a muted channel.
    const std::int32_t* TickPeaks() const;
    // The same among the frames of the tick in progress mixed so far; after Render returns, the
    // part of its last tick that the buffer holds.
    const std::int32_t* RunningPeaks() const;

    // A snapshot of everything the sound goes on from (see module_snapshot.h): sized for this
    // module by Prepare (or the first Take), then taken and restored without allocating.
    void PrepareSnapshot(ModuleSnapshot& snapshot) const;
    void TakeSnapshot(ModuleSnapshot& snapshot) const;
    // A snapshot of another module is ignored.
    void RestoreSnapshot(const ModuleSnapshot& snapshot);

    std::uint32_t m_nLoadState = kLoadNotOpened;
    std::uint32_t m_nRate;
    std::int32_t m_b16Bit;
    std::int32_t m_bStereo;
    std::int32_t m_bLoop;

private:
    // Render as the song plays by itself, whatever its end.
    std::uint32_t MixFrames(std::uint8_t* buffer, std::uint32_t size, ITickObserver* observer);
    void ReadUpTo(std::vector<std::uint8_t>& bytes, std::uint64_t limit);
    void LoadTracker(const tracker::FormatEntry& entry, const std::vector<std::uint8_t>& bytes);
    // Brings the play state's fields up to where the tracker song's player stands.
    void MirrorTracker();
    std::uint32_t MixTracker(std::uint8_t* buffer, std::uint32_t frames, ITickObserver* observer);
    friend class ClassicRules;
    friend class ProTrackerRules;
    friend class TrackerRules;
    friend std::uint64_t WalkRows(const CModuleFile& module, const RowVisitor& visit);
    class TrackerTickRelay;
    void LoadBytes(const std::vector<std::uint8_t>& bytes);
    void Finish();
    bool ReadPatterns(LoadCursor& file);
    bool ReadSamples(LoadCursor& file);
    void StopLoad(LoadStop why, const LoadCursor& file);
    void ReadSampleHeader(std::uint32_t sample, const std::uint8_t* header);
    void ApplyOrderRule(std::uint32_t songLengthByte);

    const PlaybackOptions m_Options;
    std::unique_ptr<mix::ShapedMix> m_pShaped;
    SongEndState m_End;
    // ProTracker mode's sample block; null in classic mode.
    std::unique_ptr<ProTrackerSamples> m_pPtSamples;
    std::unique_ptr<tracker::TrackerModule> m_pTracker;
    // The rules it plays by, chosen when it has loaded.
    std::unique_ptr<SongRules> m_pRules;
    // Tells this module's snapshots from another's, even one made at the same address.
    static std::uint64_t NextSnapshotId();
    const std::uint64_t m_nSnapshotId = NextSnapshotId();
};
