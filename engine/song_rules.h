// The rules a loaded song plays by, chosen once at load: the classic player's, ProTracker's for a
// MOD file, or a PC tracker's through its own player. CModuleFile hands every operation that
// depends on them to its rules; nothing else asks which rules a song has.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "play_state.h"
#include "song_position.h"

class CModuleFile;
struct ChipChannel;

// A row the first pass plays: its position, and when it starts and how long it lasts, in ns.
using RowVisitor = std::function<bool(SongPosition, std::uint64_t, std::uint64_t)>;

class SongRules {
public:
    virtual ~SongRules() = default;

    virtual void Tick(CModuleFile& module) const = 0;
    virtual std::uint32_t SongLength(const CModuleFile& module) const = 0;
    // Moves to a position; the caller starts the song end's count again.
    virtual void SetPosition(CModuleFile& module, SongPosition position) const = 0;
    virtual bool Ended(const CModuleFile& module) const = 0;
    virtual ChipChannel Chip(const CModuleFile& module, std::uint32_t channel) const = 0;
    virtual std::uint32_t RowTick(const CModuleFile& module) const = 0;
    // What the mixer plays for a channel of a MOD file.
    virtual VoiceState& Voice(PlayState& state, std::uint32_t channel) const = 0;
    // The first pass from the start, run on a copy: each row to visit until it returns false.
    virtual std::uint64_t WalkFirstPass(const CModuleFile& module, const RowVisitor& visit) const = 0;
    // One pass from the start of an order, as a fresh start there plays it (the speed and tempo a
    // song starts with), run on a copy; order 0 gives the first pass. Rules that cannot start a
    // pass elsewhere yet give no row: the songs a module holds (subsongs.h) are told from these.
    virtual std::uint64_t WalkPassFrom(const CModuleFile& module, std::uint32_t order,
                                       const RowVisitor& visit) const = 0;
    // Whether the song played from a position without looping reaches its end.
    virtual bool EndsFrom(const CModuleFile& module, SongPosition position) const = 0;
};

std::unique_ptr<SongRules> MakeClassicRules();
std::unique_ptr<SongRules> MakeProTrackerRules();
std::unique_ptr<SongRules> MakeTrackerRules();
