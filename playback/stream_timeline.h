// What the song was doing in the audio queued at the device, tick by tick: the record from which
// everything the player shows is drawn, so that it follows what is heard rather than what has
// been rendered (which runs up to the whole ring of buffers ahead).
//
// The document records each buffer as it renders it and looks up the frame the device says it
// has played. Recording and looking up happen on the rendering thread, the UI thread. All
// storage is taken when the timeline is made; recording allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "module_file.h"
#include "module_snapshot.h"
#include "tick_observer.h"

// One channel at one tick, as the sound chip would hold it.
struct ChannelMoment {
    static constexpr std::uint16_t kFullLevel = 32767;

    std::uint16_t nPeriod = 0;  // Amiga period in effect; 0 = the channel never had a note
    std::uint8_t nSample = 0;   // 1..31, of the last note started; 0 = none yet
    std::uint8_t nVolume = 0;   // 0..64, as the module writes volumes
    // Peak of what the channel added to the output during this tick (0..kFullLevel), while the
    // module meters levels; 0 otherwise and for a muted channel.
    std::uint16_t nLevel = 0;
};

// The song at one tick, from the first frame of that tick to the next one.
struct TickMoment {
    std::uint32_t nFrame = 0;      // where the tick starts within its buffer
    SongPosition nPosition = 0;    // order x 64 + row
    std::uint8_t nPattern = 0;
    std::uint8_t nSpeed = 0;       // ticks per row
    std::uint8_t nTempo = 0;       // beats per minute
    std::uint8_t nChannels = 0;
    ChannelMoment channels[CModuleFile::kMaxChannels];
};

// One rendered buffer: where it lies in the stream and the ticks that play in it, in order; the
// first one holds from the buffer's first frame.
struct BufferMoments {
    std::uint64_t nStreamFrame = 0;  // first frame, counted in the stream since the device opened
    std::uint32_t nFrames = 0;
    std::uint32_t nTicks = 0;
    std::uint64_t nClockFrame = 0;   // the song's playing time at the buffer's first frame, in frames
    std::vector<TickMoment> ticks;   // capacity fixed when the timeline is made
    ModuleSnapshot snapshot;         // everything the sound goes on from at the first frame, to render it again
};

class CStreamTimeline final : public ITickObserver {
public:
    // Buffers kept: the device's ring, and a spare or two for the ones it is still playing out
    // while their places in the ring are filled again.
    static constexpr std::uint32_t kBuffers = 18;
    // Ticks kept per buffer. A tick lasts at least 2.5 / 255 s, so a tenth of a second holds at
    // most 11 tick starts besides the tick running into it; beyond the capacity the last entry
    // is overwritten, so the newest state is always the one kept.
    static constexpr std::uint32_t kTicksPerBuffer = 16;

    CStreamTimeline();

    // Forgets everything: what is queued no longer plays, or plays from another place.
    void Clear();
    // Sizes every buffer's snapshot for a module about to be played, so that rendering it
    // allocates nothing; a buffer still holding another module's is sized at its first use.
    void Prepare(const CModuleFile& module);
    // The module has just been moved to this position: until it reads its first row there (the
    // ticks left of the row it was in run first), that position is what is shown.
    void MovedTo(const CModuleFile& module, SongPosition position);

    // A buffer is about to be rendered at streamFrame, with the song's clock at clockFrame. The
    // module's state as it stands is what its first frames play unless a tick runs at frame 0.
    void BeginBuffer(const CModuleFile& module, std::uint64_t streamFrame, std::uint64_t clockFrame);
    // A tick has just run in the buffer being rendered; its frames start at frameOffset. The
    // timeline is the observer the buffer is rendered with.
    void OnTick(const CModuleFile& module, std::uint32_t frameOffset) override;
    // The buffer being rendered came out at this many frames (0: the song had ended, or the
    // device refused it; it is not kept).
    void EndBuffer(const CModuleFile& module, std::uint32_t frames);

    // The tick heard at this frame of the stream, and the buffer it lies in. Past the last frame
    // kept, the last tick (the stream has run out there); null before the first one kept or when
    // nothing is.
    const TickMoment* At(std::uint64_t streamFrame, const BufferMoments** buffer = nullptr) const;

    bool Empty() const { return m_nCount == 0; }

private:
    void Record(TickMoment& moment, const CModuleFile& module, std::uint32_t frameOffset);
    // The ticks of the tick in progress take these peaks; it may span the end of a buffer.
    void SetLevels(const std::int32_t* peaks);

    std::vector<BufferMoments> m_buffers;  // a ring of kBuffers
    std::uint32_t m_nFirst = 0;            // oldest kept
    std::uint32_t m_nCount = 0;            // kept, the one being rendered included
    bool m_bOpen = false;                  // a buffer is being rendered
    // The records of the tick in progress: its own, and the one that carries it on into the
    // next buffer.
    TickMoment* m_pTickRecords[2] = {};
    std::uint32_t m_nTickRecords = 0;
    // Since the last move: the position moved to, and the module's own until it reads a row.
    bool m_bMoved = false;
    SongPosition m_nMovedTo = 0;
    SongPosition m_nMovedFrom = 0;
    // The row recorded last, and its pattern, for the ticks past the song's end.
    SongPosition m_nLastPosition = 0;
    std::uint8_t m_nLastPattern = 0;
};
