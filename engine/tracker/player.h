// One tracker's rules for playing a Song: a player type per tracker (Scream Tracker 3,
// FastTracker 2, Impulse Tracker), chosen at load, owning its own state. A player reads rows and
// runs effects one tick at a time and leaves the result in the voice pool; the mixer does the
// rest. A copy of a player (Clone) is a copy of everything it plays on from.
#pragma once

#include <cstdint>
#include <memory>

#include "voice.h"

namespace tracker {

// Where the song stands during the tick that ran last.
struct TickPlace {
    std::uint32_t order = 0;  // index in the file's order list, skip markers counted
    std::uint32_t row = 0;
    std::uint32_t tick = 0;   // from 0 within the row, on through its repeats (pattern delay)
    std::uint32_t speed = 6;  // ticks per row
    std::uint32_t tempo = 125;  // BPM: a tick lasts 2.5 / tempo seconds
};

// One pattern channel during the tick that ran last, as `zorbu-cli trace` prints it.
struct TraceChannel {
    std::uint32_t hz = 0;      // rate at which its voice steps through its sample; 0 = not sounding
    std::uint32_t volume = 0;  // final volume before panning, 0..1024
    std::uint32_t sample = 0;  // 1-based sample number (across instruments in file order); 0 = none
};

class Player {
public:
    virtual ~Player() = default;
    virtual std::unique_ptr<Player> Clone() const = 0;
    // Becomes a copy of another player of the same type, without allocating: what a snapshot
    // taken while playing needs (see PlayerOf).
    virtual void CopyFrom(const Player& other) = 0;

    // One tick: the row when one is due, then the effects; the voices show the result. Once the
    // song has ended a tick does nothing.
    virtual void Tick(VoicePool& voices) = 0;
    virtual TickPlace Place() const = 0;
    // The song has ended: it went past its last order, or (without looping) came back to a row it
    // had played. With looping on, it never ends.
    virtual bool Ended() const = 0;
    // Passes of the song completed: a pass ends where the song would end without looping.
    virtual std::uint32_t Passes() const = 0;
    // Moves to a row, with speed, tempo and globals as the song has them when it first gets there
    // (the player may walk the song on a copy of itself to find them).
    virtual void SetPosition(std::uint32_t order, std::uint32_t row) = 0;

    // The pattern channels the trace shows, and each one's state.
    virtual std::uint32_t TraceChannels() const = 0;
    virtual TraceChannel Trace(std::uint32_t column, const VoicePool& voices) const = 0;
    // The pattern channel a trace column shows: the same number, but where the format leaves
    // some channels out of the trace (S3M's disabled ones).
    virtual std::uint32_t ChannelOfColumn(std::uint32_t column) const { return column; }

    // Sound that is not a sampled voice (AdLib), added into the left and right sums at the
    // voices' scale; most players have none. `muted` holds the trace columns muted (bit c for
    // column c): a muted channel's sound runs on unheard, as its voice's does.
    virtual void RenderExtra(std::int32_t* left, std::int32_t* right, std::uint32_t frames, std::uint32_t rate,
                             std::uint64_t muted)
    {
        (void)left, (void)right, (void)frames, (void)rate, (void)muted;
    }
};

// A player type's Clone and CopyFrom as plain copies of itself: every player's state is a
// copyable value. `class St3Player final : public PlayerOf<St3Player>`.
template <class Derived>
class PlayerOf : public Player {
public:
    std::unique_ptr<Player> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    void CopyFrom(const Player& other) override
    {
        static_cast<Derived&>(*this) = static_cast<const Derived&>(other);
    }
};

}  // namespace tracker
