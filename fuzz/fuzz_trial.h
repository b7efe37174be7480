// One fuzz input being tried: its file, its plan, and what the checks share while they run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz_plan.h"
#include "module_file.h"
#include "quality.h"

namespace fuzztrial {

// A small deterministic generator, seeded from the plan, so a failure replays exactly.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed != 0 ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<std::uint32_t>(m_state >> 11);
    }
    std::uint32_t Below(std::uint32_t n) { return n != 0 ? Next() % n : 0; }
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }

private:
    std::uint64_t m_state;
};

// What one check may spend: output frames to render, and ticks to run without rendering or
// to walk the song's flow with.
struct Share {
    std::uint32_t frames;
    std::uint32_t ticks;
};

struct Trial {
    const char* path;
    const fuzzplan::Plan& plan;
    OutputFormat format;
    Rng rng;
    std::vector<std::uint8_t> buf;

    Trial(const char* path_, const fuzzplan::Plan& plan_)
        : path(path_), plan(plan_), format(QualityFormat(plan_.quality)), rng(plan_.seed)
    {
    }

    // The file loaded again in the plan's format with these options (the plan's by default),
    // levels metered if the plan says so.
    std::unique_ptr<CModuleFile> Load(const PlaybackOptions& options) const;
    std::unique_ptr<CModuleFile> Load() const { return Load(plan.options); }

    // The song's duration, taken once and held to its bound: the walk reads every row of a pass.
    std::uint64_t DurationMs(const CModuleFile& m);

    // Takes from the share what walking the song's first pass costs so many times over (a walk
    // steps through each row's flow, about a quarter of what a tick costs), if it has that
    // much; false, and nothing taken, if not.
    bool Walks(Share& share, const CModuleFile& m, std::uint32_t walks);
    // The same for positioning so many copies: free by the classic rules, a walk in ProTracker
    // mode, which takes the song's own way to the row.
    bool Seeks(Share& share, const CModuleFile& m, std::uint32_t copies);

    // Where the plan starts playing in this song, if the share affords positioning the copies
    // there; else the start of the song, which costs nothing to reach.
    SongPosition Start(Share& share, const CModuleFile& m, std::uint32_t copies);
    SongPosition Start(const CModuleFile& m) const;
    // A position to jump to: mostly inside the song, sometimes anywhere at all.
    SongPosition AnyPosition(const CModuleFile& m);

private:
    // Rows of the first pass, counted once, up to what the largest share could walk.
    std::uint32_t PassRows(const CModuleFile& m);

    std::optional<std::uint64_t> m_durationMs;
    std::optional<std::uint32_t> m_passRows;
};

}  // namespace fuzztrial
