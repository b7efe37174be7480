// Plays a module's bytes through the format table and its tracker's player, one tick at a time,
// and keeps what `zorbu-cli trace` would print of each tick. The voices are not mixed, so a
// sample never plays out here: what is traced is the player's own doing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "format_table.h"

namespace tracetest {

struct Tick {
    tracker::TickPlace place;
    std::vector<tracker::TraceChannel> channels;
};

struct Run {
    std::unique_ptr<tracker::Song> song;
    std::unique_ptr<tracker::Player> player;
    std::unique_ptr<tracker::VoicePool> voices = std::make_unique<tracker::VoicePool>();

    Tick Step()
    {
        player->Tick(*voices);
        Tick t{player->Place(), {}};
        for (std::uint32_t c = 0; c < player->TraceChannels(); ++c)
            t.channels.push_back(player->Trace(c, *voices));
        return t;
    }
    // Up to `limit` ticks, fewer when the song ends first.
    std::vector<Tick> Ticks(std::size_t limit)
    {
        std::vector<Tick> out;
        while (out.size() < limit && !player->Ended()) {
            Tick t = Step();
            if (player->Ended())
                break;
            out.push_back(std::move(t));
        }
        return out;
    }
};

// The bytes loaded and a player made; an empty run (no song) when the load failed.
inline Run Start(const std::vector<std::uint8_t>& bytes, bool loop = false)
{
    Run run;
    const tracker::FormatEntry* entry = tracker::FormatOf(bytes.data(), bytes.size());
    if (!entry)
        return run;
    tracker::LoadOutcome outcome = entry->load(bytes.data(), bytes.size());
    if (!outcome.song)
        return run;
    run.song = std::move(outcome.song);
    run.player = entry->makePlayer(*run.song, tracker::PlayerConfig{loop});
    return run;
}

} // namespace tracetest
