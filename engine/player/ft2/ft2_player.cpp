#include "ft2_player.h"

#include <algorithm>

#include "ft2_tables.h"

namespace ft2 {

// A restart position past the song is the first order, as FastTracker 2 reads it.
Player::Player(const tracker::Song& song, const tracker::PlayerConfig& config)
    : m_song(&song), m_config(config), m_linear(song.Has(tracker::kFlagLinearSlides)),
      m_rampFrames(config.rate / 200), m_restart(song.restart < song.orders.size() ? song.restart : 0),
      m_channels(song.channels), m_speed(song.initialSpeed), m_tempo(song.initialTempo),
      m_visited(std::size_t(256) * 256 / 64, 0)
{
    m_place.speed = m_speed;
    m_place.tempo = m_tempo;
    StartOrder(0);
    EnterRow();
}

void Player::Tick(tracker::VoicePool& voices)
{
    if (m_ended)
        return;
    MoveOn();
    if (m_ended)
        return;
    voices.used = std::max<std::uint32_t>(voices.used, std::uint32_t(m_channels.size()));
    voices.rampFrames = m_rampFrames;
    const bool tickZero = --m_timer == 0;
    if (tickZero)
        m_timer = m_speed;
    if (tickZero && m_delayRepeats == 0) {
        m_rowTick = 0;
        for (std::uint32_t c = 0; c < m_channels.size(); ++c)
            ReadCell(m_channels[c], m_pattern->At(m_row, c, m_song->channels));
    } else {
        // The repeats of a delayed row read no cells: their first tick runs the later ticks' effects.
        for (Channel& ch : m_channels)
            TickEffects(ch);
    }
    for (std::uint32_t c = 0; c < m_channels.size(); ++c) {
        voices.voices[c].channel = std::uint16_t(c);  // a voice a channel, numbered as the trace's columns
        UpdateVoice(m_channels[c], voices.voices[c]);
    }
    m_place = {m_order, m_row, m_rowTick, m_speed, m_tempo};
    ++m_rowTick;
    m_moveDue = m_timer <= 1;
}

tracker::TraceChannel Player::Trace(std::uint32_t column, const tracker::VoicePool& voices) const
{
    tracker::TraceChannel out;
    if (column >= m_channels.size())
        return out;
    const Channel& ch = m_channels[column];
    const tracker::Voice& voice = voices.voices[column];
    out.volume = ch.traceVolume;
    out.sample = ch.sampleNumber;
    if (voice.Sounding())
        out.hz = std::uint32_t((voice.frequency + 32768) >> 16);
    return out;
}

void Player::SetPosition(std::uint32_t order, std::uint32_t row)
{
    // Walk the song from its start on a copy to the row, for the speed, tempo and global volume
    // it has there; the channels start from silence.
    Player walker(*m_song, tracker::PlayerConfig{false, 0});
    auto pool = std::make_unique<tracker::VoicePool>();
    while (!walker.m_ended
        && !(walker.m_timer == 1 && walker.m_delayRepeats == 0 && walker.m_order == order && walker.m_row == row))
        walker.Tick(*pool);
    const std::uint32_t passes = m_passes;
    *this = Player(*m_song, m_config);
    m_passes = passes;
    if (!walker.m_ended) {
        m_speed = walker.m_speed;
        m_tempo = walker.m_tempo;
        m_globalVolume = walker.m_globalVolume;
    }
    if (order < m_song->orders.size()) {
        StartOrder(order);
        m_row = row < m_pattern->rows ? row : 0;
    }
    std::fill(m_visited.begin(), m_visited.end(), 0);
    m_rowsThisPass = 0;
    EnterRow();
    m_place = {m_order, m_row, 0, m_speed, m_tempo};
}

std::unique_ptr<tracker::Player> MakePlayer(const tracker::Song& song, const tracker::PlayerConfig& config)
{
    return std::make_unique<Player>(song, config);
}

}  // namespace ft2
