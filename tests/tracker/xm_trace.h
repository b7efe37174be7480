// Plays an XM file built in code through its format entry and the FastTracker 2 player, tick by
// tick, and keeps what `zorbu-cli trace` would print: the place, then each channel's rate,
// volume and sample. Voices are not mixed, so a sample that has started sounds on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "format_table.h"
#include "xm_builder.h"

namespace xmtest {

struct TickRow {
    tracker::TickPlace place;
    std::vector<tracker::TraceChannel> channels;
};

struct Run {
    std::unique_ptr<tracker::Song> song;
    std::unique_ptr<tracker::Player> player;
    std::unique_ptr<tracker::VoicePool> voices = std::make_unique<tracker::VoicePool>();

    // One tick; its row of the trace.
    TickRow Tick()
    {
        player->Tick(*voices);
        TickRow row{player->Place(), {}};
        for (std::uint32_t c = 0; c < player->TraceChannels(); ++c)
            row.channels.push_back(player->Trace(c, *voices));
        return row;
    }
    // Up to `ticks` ticks, fewer if the song ends.
    std::vector<TickRow> Ticks(std::size_t ticks)
    {
        std::vector<TickRow> rows;
        while (rows.size() < ticks && !player->Ended())
            rows.push_back(Tick());
        return rows;
    }
};

inline Run Start(const xmbuild::XmBuilder& xm, bool loop = false)
{
    const std::vector<std::uint8_t> bytes = xm.Bytes();
    const tracker::FormatEntry* entry = tracker::FormatOf(bytes.data(), bytes.size());
    Run run;
    if (entry == nullptr)
        return run;
    tracker::LoadOutcome outcome = entry->load(bytes.data(), bytes.size());
    run.song = std::move(outcome.song);
    if (run.song != nullptr)
        run.player = entry->makePlayer(*run.song, tracker::PlayerConfig{loop});
    return run;
}

// One channel's column over a run of ticks.
inline std::vector<std::uint32_t> Hz(const std::vector<TickRow>& rows, std::uint32_t channel = 0)
{
    std::vector<std::uint32_t> out;
    for (const TickRow& r : rows)
        out.push_back(r.channels[channel].hz);
    return out;
}

inline std::vector<std::uint32_t> Volumes(const std::vector<TickRow>& rows, std::uint32_t channel = 0)
{
    std::vector<std::uint32_t> out;
    for (const TickRow& r : rows)
        out.push_back(r.channels[channel].volume);
    return out;
}

// A looped square wave as instrument 1's only sample: it sounds for as long as a test runs.
inline xmbuild::Instrument Tone(std::int8_t relativeNote = 0, std::int8_t finetune = 0, std::uint8_t volume = 64)
{
    xmbuild::Sample s = xmbuild::Sample::Square(64, 16);
    s.relativeNote = relativeNote;
    s.finetune = finetune;
    s.volume = volume;
    return xmbuild::Instrument::Of(s);
}

} // namespace xmtest
