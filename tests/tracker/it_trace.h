// Runs an IT module built in code through the Impulse Tracker player tick by tick, collecting
// what `zorbu-cli trace` prints: the place, then each channel's hz, volume and sample.
#pragma once

#include <cstdint>
#include <vector>

#include "format_table.h"
#include "it_builder.h"

namespace ittest {

struct TickTrace {
    tracker::TickPlace place;
    std::vector<tracker::TraceChannel> channels;
};

struct TraceRun {
    std::unique_ptr<tracker::Song> song;
    std::vector<TickTrace> ticks;
    bool ended = false;
};

inline TraceRun Play(const itbuild::Module& module, std::size_t maxTicks, tracker::PlayerConfig config = {})
{
    TraceRun run;
    const std::vector<std::uint8_t> bytes = module.Bytes();
    const tracker::FormatEntry* entry = tracker::FormatOf(bytes.data(), bytes.size());
    if (!entry)
        return run;
    tracker::LoadOutcome loaded = entry->load(bytes.data(), bytes.size());
    if (!loaded.song)
        return run;
    run.song = std::move(loaded.song);
    const std::unique_ptr<tracker::Player> player = entry->makePlayer(*run.song, config);
    tracker::VoicePool pool;
    while (run.ticks.size() < maxTicks && !player->Ended()) {
        player->Tick(pool);
        if (player->Ended())
            break;  // the tick that finds the song over plays nothing
        TickTrace tick{player->Place(), {}};
        for (std::uint32_t c = 0; c < player->TraceChannels(); ++c)
            tick.channels.push_back(player->Trace(c, pool));
        run.ticks.push_back(tick);
    }
    run.ended = player->Ended();
    return run;
}

// One channel's column over the ticks.
inline std::vector<std::uint32_t> Hz(const TraceRun& run, std::uint32_t channel = 0)
{
    std::vector<std::uint32_t> out;
    for (const TickTrace& t : run.ticks)
        out.push_back(t.channels.at(channel).hz);
    return out;
}
inline std::vector<std::uint32_t> Volume(const TraceRun& run, std::uint32_t channel = 0)
{
    std::vector<std::uint32_t> out;
    for (const TickTrace& t : run.ticks)
        out.push_back(t.channels.at(channel).volume);
    return out;
}
inline std::vector<std::uint32_t> SampleColumn(const TraceRun& run, std::uint32_t channel = 0)
{
    std::vector<std::uint32_t> out;
    for (const TickTrace& t : run.ticks)
        out.push_back(t.channels.at(channel).sample);
    return out;
}

}  // namespace ittest
