// A player of the simplest rules, for testing what every tracker's player stands on (the voice
// mixer, tick timing, snapshots, walks of the first pass) apart from any tracker's own rules:
// each cell with a note starts its instrument's sample (instrument = sample number) at the
// sample's c5Speed on the channel's voice, volume from the column (0..64) or the sample's;
// effect 1 (A) sets the speed, 2 (B) jumps to an order, 20 (T) sets the tempo. Rows are read on
// the first tick of each; the song ends past its last order or where it comes back to a row it
// has played.
#pragma once

#include <memory>
#include <set>
#include <utility>

#include "player.h"
#include "tracker_song.h"

namespace trackertest {

class FixturePlayer final : public tracker::PlayerOf<FixturePlayer> {
public:
    FixturePlayer(const tracker::Song& song, bool loop) : m_song(&song), m_loop(loop)
    {
        m_place.speed = song.initialSpeed;
        m_place.tempo = song.initialTempo;
    }

    void Tick(tracker::VoicePool& voices) override
    {
        if (m_ended)
            return;
        voices.used = std::max<std::uint32_t>(voices.used, m_song->channels);
        if (m_started && ++m_place.tick < m_place.speed)
            return;
        m_place.tick = 0;
        if (m_started && !Advance())
            return;
        m_started = true;
        ReadRow(voices);
    }
    tracker::TickPlace Place() const override { return m_place; }
    bool Ended() const override { return m_ended; }
    std::uint32_t Passes() const override { return m_passes; }
    void SetPosition(std::uint32_t order, std::uint32_t row) override
    {
        m_next = {order, row};
        m_jumped = true;
        m_place.tick = m_place.speed;  // the next tick reads that row
        m_started = true;
    }
    std::uint32_t TraceChannels() const override { return m_song->channels; }
    tracker::TraceChannel Trace(std::uint32_t column, const tracker::VoicePool& voices) const override
    {
        const tracker::Voice& v = voices.voices[column];
        if (!v.Sounding())
            return {};
        return {std::uint32_t(v.frequency >> 16), v.volume >> 6, std::uint32_t(v.sample - m_song->samples.data()) + 1};
    }

private:
    // To the row that comes next; false when the song ends there.
    bool Advance()
    {
        std::pair<std::uint32_t, std::uint32_t> next = m_next;
        if (!m_jumped) {
            next = {m_place.order, m_place.row + 1};
            if (next.second >= 64)
                next = {m_place.order + 1, 0};
        }
        m_jumped = false;
        if (next.first >= m_song->orders.size() || m_seen.count(next) != 0) {
            m_passes += 1;
            m_seen.clear();
            if (!m_loop) {
                m_ended = true;
                return false;
            }
            if (next.first >= m_song->orders.size())
                next = {0, 0};
        }
        m_place.order = next.first;
        m_place.row = next.second;
        return true;
    }

    void ReadRow(tracker::VoicePool& voices)
    {
        m_seen.insert({m_place.order, m_place.row});
        const tracker::Pattern& pattern = m_song->patterns[m_song->orders[m_place.order]];
        for (std::uint32_t c = 0; c < m_song->channels; ++c) {
            const tracker::Cell& cell = pattern.At(m_place.row, c, m_song->channels);
            tracker::Voice& voice = voices.voices[c];
            voice.channel = static_cast<std::uint16_t>(c);
            if (tracker::IsPlayableNote(cell.note) && cell.instrument != 0 &&
                cell.instrument <= m_song->samples.size()) {
                const tracker::Sample& s = m_song->samples[cell.instrument - 1];
                voice.Start(&s);
                voice.frequency = std::uint64_t(s.c5Speed) << 16;
                voice.volume = std::uint32_t(cell.hasVolume ? cell.volume : s.volume) << 10;
            }
            if (cell.effect == 1 && cell.param != 0)
                m_place.speed = cell.param;
            if (cell.effect == 20 && cell.param >= 32)
                m_place.tempo = cell.param;
            if (cell.effect == 2) {
                m_next = {cell.param, 0};
                m_jumped = true;
            }
        }
    }

    const tracker::Song* m_song;
    bool m_loop;
    tracker::TickPlace m_place;
    bool m_started = false;
    bool m_ended = false;
    bool m_jumped = false;
    std::uint32_t m_passes = 0;
    std::pair<std::uint32_t, std::uint32_t> m_next{0, 0};
    std::set<std::pair<std::uint32_t, std::uint32_t>> m_seen;
};

// A song of `channels` channels and `patterns` empty 64-row patterns, played in that order.
inline tracker::Song FixtureSong(std::uint32_t channels, std::uint32_t patterns)
{
    tracker::Song song;
    song.channels = channels;
    song.channelSettings.resize(channels);
    for (std::uint32_t p = 0; p < patterns; ++p) {
        tracker::Pattern pattern;
        pattern.cells.resize(std::size_t(64) * channels);
        song.patterns.push_back(pattern);
        song.orders.push_back(static_cast<std::uint16_t>(p));
    }
    return song;
}

// A sample of the given points (16-bit values), with its guard points.
inline tracker::Sample FixtureSample(std::vector<std::int16_t> points, tracker::Loop loop = {}, std::uint32_t rate = 8000)
{
    tracker::Sample s;
    s.length = static_cast<std::uint32_t>(points.size());
    s.data = std::move(points);
    s.data.resize(s.length + tracker::Sample::kGuardPoints, s.length ? s.data[s.length - 1] : 0);
    s.loop = loop;
    s.c5Speed = rate;
    return s;
}

}  // namespace trackertest
