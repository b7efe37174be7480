// Everything the sound of a playing module goes on from, held apart from it: the play state,
// the song end and its fade, the mixer's memory of each voice (interpolation history, the Amiga
// output's steps still to sound), the edits a song makes to its samples while playing (ProTracker
// mode's EFx), and a tracker song's player and voices. Restoring one and rendering on gives
// exactly the bytes an uninterrupted render gives.
//
// Made for one module by CModuleFile::PrepareSnapshot, which allocates; taking and restoring
// allocate nothing after that, so that the renderer can take one at every buffer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "mix_kernels.h"
#include "mix_shaped.h"
#include "play_state.h"
#include "song_end.h"
#include "tracker_module.h"

struct ModuleSnapshot {
    PlayState play;
    SongEndState end{SongEnd{}, 0, 0};
    std::array<mix::VoiceMemory, 32> memory{};
    std::array<std::unique_ptr<mix::StepAccumulator>, 2> accumulators;
    std::vector<std::int8_t> samples;  // the sample block, for a song that edits it
    std::optional<tracker::TrackerModule::State> tracker;
    std::uint64_t owner = 0;  // the module it was prepared for

    ModuleSnapshot() = default;
    ModuleSnapshot(const ModuleSnapshot&) = delete;
    ModuleSnapshot& operator=(const ModuleSnapshot&) = delete;
    ModuleSnapshot(ModuleSnapshot&&) = default;
    ModuleSnapshot& operator=(ModuleSnapshot&&) = default;
};
