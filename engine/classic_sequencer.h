// The classic player's sequencer: turns the song's cells into channel records one tick at a
// time. It works on a PlayState it is given, so that the position and duration operations run
// it on a copy of the playing song's state.
#pragma once

#include <cstdint>

#include "play_state.h"
#include "song.h"

class ClassicSequencer {
public:
    // rate: output frames per second, for the sampling steps and the tick length. loop: the song
    // restarts at its end.
    ClassicSequencer(const SongData& song, std::uint32_t rate, bool loop, PlayState& state)
        : m_song(song), m_nRate(rate), m_bLoop(loop), m_play(state)
    {
    }

    // One tick: on the first tick of a row, advance and read the row; then every channel's
    // per-tick updates; then the frames until the next tick.
    void Tick();

    // The next row for its flow and timing alone (jumps, breaks, speed and tempo), as Tick reads
    // it, leaving the channels alone. False when the song has ended and there is no row.
    // After it, `row` holds the position of the row that was read.
    bool StepRowFlow(std::uint32_t& order, std::uint32_t& row);
    // How long the row last read lasts: speed ticks of 5000 / (2 x tempo) ms, each rounded down,
    // as the classic player's song duration counts them.
    std::uint64_t RowNanoseconds() const;

    // Moves to a position: order x 64 + row, an order above 127 counting as 0. The ticks left in
    // the current row, the speed, the tempo and the channels stay as they are.
    static void SetPosition(PlayState& state, const SongData& song, std::uint32_t position);

private:
    bool StartRow();
    void ReadRowFlow();
    void ReadCell(std::uint32_t channel, const std::uint8_t* cell);
    void UpdateChannelTick(ChannelState& ch) const;

    const SongData& m_song;
    const std::uint32_t m_nRate;
    const bool m_bLoop;
    PlayState& m_play;
};
