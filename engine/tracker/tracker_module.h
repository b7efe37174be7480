// A song of the PC trackers' formats being played: the song as loaded, its tracker's player, the
// voices it drives and their mixer, and the tick timing. Everything the sound goes on from is in
// its State, which copies whole (a snapshot): restoring one and rendering on gives the same
// bytes as an uninterrupted render. Duration, seeking and the question whether a song ends run
// the real player on a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "format_table.h"
#include "player.h"
#include "tick_length.h"
#include "tracker_song.h"
#include "voice_mixer.h"

namespace tracker {

// Told after each tick, before its frames are mixed: frameOffset is the index of the first frame
// the tick plays within the buffer being mixed.
class TickListener {
public:
    virtual void OnTrackerTick(std::uint32_t frameOffset) = 0;

protected:
    ~TickListener() = default;
};

struct OutputShape {
    std::uint32_t rate = 44100;
    bool b16Bit = true;
    bool bStereo = true;
};

// One row the first pass plays, and when.
struct RowVisit {
    std::uint32_t order;
    std::uint32_t row;
    std::uint64_t startNanoseconds;
    std::uint64_t lengthNanoseconds;
};

class TrackerModule {
public:
    // What the sound goes on from.
    struct State {
        std::unique_ptr<Player> player;
        VoicePool voices;
        TickLength tickLength;
        std::uint32_t tickFramesLeft = 0;  // frames until the next tick; 0 = the next frame runs one

        State() = default;
        State(const State& other);
        State& operator=(const State& other);
        State(State&&) = default;
        State& operator=(State&&) = default;
        // A copy into a state that already holds a player of the same song: allocates nothing.
        void CopyFrom(const State& other);
    };

    TrackerModule(std::unique_ptr<const Song> song, const FormatEntry& entry, const OutputShape& output, bool loop,
                  VoiceRead read, std::uint32_t width);

    const Song& GetSong() const { return *m_song; }
    const FormatEntry& Entry() const { return m_entry; }

    // Mixes `frames` frames into out in the output shape, the call in which the song ends too
    // (its voices ring on to the buffer's end); 0 once it has ended. The listener sees every tick
    // that runs, the one at which the song ends included. Allocates nothing.
    std::uint32_t Mix(std::uint8_t* out, std::uint32_t frames, TickListener* listener);
    // One tick without sound (for traces): the voices move through the tick before it as they
    // would have sounded, so that a sample played out is silent in the trace as in the sound.
    void Tick();

    TickPlace Place() const { return m_state.player->Place(); }
    bool Ended() const { return m_state.player->Ended(); }
    std::uint32_t Passes() const { return m_state.player->Passes(); }
    void SetPosition(std::uint32_t order, std::uint32_t row);

    std::uint32_t TraceChannels() const { return m_state.player->TraceChannels(); }
    TraceChannel Trace(std::uint32_t column) const { return m_state.player->Trace(column, m_state.voices); }
    std::uint32_t TraceChannelOf(std::uint32_t column) const { return m_state.player->ChannelOfColumn(column); }
    const VoicePool& Voices() const { return m_state.voices; }

    // Channels (the trace's columns) muted from the next Mix on, bit c for column c + 1; they play
    // on unheard.
    void SetMutedChannels(std::uint64_t muted) { m_mix.mutedChannels = muted; }
    std::uint64_t MutedChannels() const { return m_mix.mutedChannels; }

    const State& Snapshot() const { return m_state; }
    void Restore(const State& state) { m_state.CopyFrom(state); }

    // The first pass from the start, row by row until visit returns false; returns its whole
    // length. Runs the player on a copy.
    std::uint64_t WalkFirstPass(const std::function<bool(const RowVisit&)>& visit) const;
    std::uint64_t FirstPassNanoseconds() const;

private:
    void WritePcm(std::uint8_t* out, std::uint32_t frames) const;

    std::unique_ptr<const Song> m_song;
    const FormatEntry& m_entry;
    const OutputShape m_output;
    VoiceMixSettings m_mix;
    std::int32_t m_nOutputGain;  // 1/256 from the voices' sums to output values
    State m_state;
    // The left and right sums of the block being mixed: made once, so that mixing allocates nothing.
    static constexpr std::uint32_t kBlockFrames = 512;
    std::unique_ptr<std::int32_t[]> m_sums;
};

}  // namespace tracker
