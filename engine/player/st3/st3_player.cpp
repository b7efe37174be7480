#include "st3_player.h"

#include <algorithm>

#include "format/s3m/s3m_format.h"

namespace st3 {

namespace {

constexpr std::uint32_t kRows = s3mformat::kRows;
using s3mformat::kFirstAdlib;
using s3mformat::kLastAdlib;

} // namespace

Player::Player(const tracker::Song& song, const tracker::PlayerConfig& config)
    : m_song(&song)
    , m_loop(config.loop)
{
    m_speed = song.initialSpeed ? song.initialSpeed : 6;
    m_tempo = song.initialTempo >= kMinTempo ? song.initialTempo : 125;
    m_globalVolume = std::min<std::int32_t>(song.globalVolume, 64);
    for (std::uint32_t c = 0; c < kChannels && c < song.channelSettings.size(); ++c) {
        const tracker::ChannelSetting& setting = song.channelSettings[c];
        Channel& ch = m_channels[c];
        ch.setting = setting.raw & 0x7F;
        ch.enabled = setting.enabled;
        ch.adlib = ch.setting >= kFirstAdlib && ch.setting <= kLastAdlib;
        ch.pan = setting.pan;
        if (ch.enabled)
            m_traced[m_traceCount++] = std::uint8_t(c);
    }
    if (std::any_of(song.samples.begin(), song.samples.end(), [](const tracker::Sample& s) { return s.adlib; }))
        m_opl.emplace();
    m_visited.assign(song.orders.size(), 0);
    // The song plays from its first order that is no skip marker; an end marker there (or no
    // such order) leaves nothing to play, however many orders follow the marker.
    const auto first = std::find_if(
        song.orders.begin(), song.orders.end(), [](std::uint16_t o) { return o != tracker::kOrderSkip; });
    const bool playable = first != song.orders.end() && *first != tracker::kOrderEnd;
    if (!playable) {
        // Nothing to play: the pass is over before it began.
        m_passes = 1;
        m_ended = true;
        return;
    }
    EnterOrder(0, 0);
    m_place = {m_order, m_row, 0, m_speed, m_tempo};
}

void Player::Tick(tracker::VoicePool& voices)
{
    Advance();
    if (m_ended)
        return;
    // Ticks of the row count on through its pattern-delay repeats, which play as one long row:
    // only tick 0 reads the cells, the rest run the effects.
    const std::uint32_t tick = m_rowRepeat * m_speed + m_tick;
    if (tick == 0) {
        ReadRow();
        if (m_ended)
            return;
    } else {
        for (std::uint32_t i = 0; i < m_traceCount; ++i)
            TickEffect(m_channels[m_traced[i]], tick);
    }
    WriteVoices(voices);
    m_place = {m_order, m_row, tick, m_speed, m_tempo};
    m_advance = true;
}

// On to the next tick, at the start of the tick that plays it: a song that has run out ends on
// a tick that plays nothing, and the last tick it played stays the one Place() tells.
void Player::Advance()
{
    if (!m_advance)
        return;
    m_advance = false;
    if (++m_tick >= m_speed) {
        m_tick = 0;
        if (++m_rowRepeat > m_patternDelay) {
            m_rowRepeat = 0;
            NextRow();
        }
    }
}

void Player::ReadRow()
{
    if (!Visit(m_order, m_row))
        return;
    m_jump = m_break = m_loopJump = false;
    m_patternDelay = 0;
    const std::uint16_t index = m_song->orders[m_order];
    // An order naming a pattern the file does not hold plays an empty one.
    const tracker::Pattern* pattern = index < m_song->patterns.size() ? &m_song->patterns[index] : nullptr;
    for (std::uint32_t i = 0; i < m_traceCount; ++i) {
        const std::uint32_t c = m_traced[i];
        const tracker::Cell cell
            = pattern && m_row < pattern->rows ? pattern->At(m_row, c, m_song->channels) : tracker::Cell{};
        Channel& ch = m_channels[c];
        if (m_song->Has(tracker::kFlagZeroVolumeStop))
            StopIfSilent(ch);
        StartCell(ch, cell);
    }
}

// The header's "0vol optimizations": a note whose volume has stayed at 0 for more than two rows
// is turned off, as Scream Tracker does to free its voice.
void Player::StopIfSilent(Channel& ch)
{
    if (!ch.playing || ch.volume > 0) {
        ch.silentRows = 0;
        return;
    }
    if (++ch.silentRows > 2) {
        ch.playing = false;
        ch.stop = true;
        ch.silentRows = 0;
    }
}

void Player::NextRow()
{
    if (m_loopJump) {
        m_row = m_loopRow;
        return;
    }
    if (m_jump || m_break) {
        EnterOrder(m_jump ? m_jumpOrder : m_order + 1, m_break ? m_breakRow : 0);
        return;
    }
    if (++m_row >= kRows)
        EnterOrder(m_order + 1, 0);
}

// The next order that names a pattern, from `order` on; past the last one the pass has ended,
// and with looping the song goes on from its start.
void Player::EnterOrder(std::uint32_t order, std::uint32_t row)
{
    const std::vector<std::uint16_t>& orders = m_song->orders;
    for (;;) {
        while (order < orders.size() && orders[order] == tracker::kOrderSkip)
            ++order;
        if (order < orders.size() && orders[order] != tracker::kOrderEnd)
            break;
        PassEnded();
        if (m_ended)
            return;
        order = 0;
        row = 0;
    }
    m_order = order;
    m_row = row;
    // Scream Tracker's loop point (SB0) belongs to the pattern it was set in.
    m_loopRow = 0;
    m_loopCount = 0;
}

void Player::PassEnded()
{
    ++m_passes;
    if (!m_loop) {
        m_ended = true;
        return;
    }
    std::fill(m_visited.begin(), m_visited.end(), 0);
}

// Marks the row played in this pass; a row played before ends the pass.
bool Player::Visit(std::uint32_t order, std::uint32_t row)
{
    const std::uint64_t bit = std::uint64_t(1) << row;
    if (m_visited[order] & bit) {
        PassEnded();
        if (m_ended)
            return false;
    }
    m_visited[order] |= bit;
    return true;
}

// A pattern loop plays its rows again in the same pass.
void Player::ForgetLoopRows()
{
    for (std::uint32_t row = m_loopRow; row <= m_row && row < kRows; ++row)
        m_visited[m_order] &= ~(std::uint64_t(1) << row);
}

void Player::SetPosition(std::uint32_t order, std::uint32_t row)
{
    // The song walked from its start on a copy, without looping, to the row's first tick: speed,
    // tempo, global volume and the channels' memories are as they would be on getting there.
    Player walker(*m_song, tracker::PlayerConfig{false});
    tracker::VoicePool scratch;
    for (;;) {
        walker.Advance();
        if (walker.Ended())
            break;
        const std::uint32_t tick = walker.m_rowRepeat * walker.m_speed + walker.m_tick;
        if (tick == 0 && walker.m_order == order && walker.m_row == row)
            break;
        walker.Tick(scratch);
    }
    if (walker.Ended()) {
        // Never reached in a pass: go there directly with what the song has now.
        walker = Player(*m_song, tracker::PlayerConfig{false});
        walker.EnterOrder(std::min<std::uint32_t>(order, std::uint32_t(m_song->orders.size())), row % kRows);
    }
    walker.m_loop = m_loop;
    walker.m_passes = m_passes;
    std::fill(walker.m_visited.begin(), walker.m_visited.end(), 0);
    for (Channel& ch : walker.m_channels) {
        ch.playing = false;
        ch.trigger = false;
        ch.stop = true;
    }
    std::optional<OplChip> opl = std::move(m_opl);
    *this = std::move(walker);
    m_opl = std::move(opl);
}

void Player::WriteVoices(tracker::VoicePool& voices)
{
    voices.used = std::max(voices.used, kSampleVoices);
    for (std::uint32_t i = 0; i < m_traceCount; ++i) {
        Channel& ch = m_channels[m_traced[i]];
        if (ch.adlib) {
            WriteAdlib(ch);
            continue;
        }
        if (ch.setting >= kSampleVoices)
            continue; // a setting Scream Tracker gives no voice
        tracker::Voice& v = voices.voices[ch.setting];
        bool force = false;
        if (ch.stop) {
            v.Stop();
            ch.stop = false;
            ch.writtenPeriod = ch.writtenVolume = -1;
        }
        if (ch.trigger) {
            v.Start(ch.sample, ch.startOffset);
            v.channel = std::uint16_t(i); // muted with the channel that started it last
            ch.trigger = false;
            force = true;
        }
        if (!ch.playing)
            continue;
        const std::int32_t volume = ch.cut ? 0 : std::min(ch.outVolume, 63) * m_globalVolume * 16;
        if (force || ch.outPeriod != ch.writtenPeriod) {
            v.frequency = ch.outPeriod > 0 ? (std::uint64_t(kPeriodClock) << 16) / std::uint32_t(ch.outPeriod) : 0;
            ch.writtenPeriod = ch.outPeriod;
        }
        if (force || volume != ch.writtenVolume) {
            v.volume = std::uint32_t(volume);
            ch.writtenVolume = volume;
        }
        v.pan = std::uint16_t(ch.pan * 256 / 255);
    }
}

tracker::TraceChannel Player::Trace(std::uint32_t column, const tracker::VoicePool& voices) const
{
    tracker::TraceChannel out;
    if (column >= m_traceCount)
        return out;
    const Channel& ch = m_channels[m_traced[column]];
    if (ch.adlib) {
        if (!m_opl)
            return out;
        const std::uint32_t n = ch.setting - kFirstAdlib;
        out.hz = m_opl->ChannelHz(n);
        out.volume = out.hz ? (m_opl->CarrierLevel(n) * 1024 + 31) / 63 : 0;
        out.sample = ch.sample ? std::uint32_t(ch.sample - m_song->samples.data()) + 1 : 0;
        return out;
    }
    if (ch.setting >= kSampleVoices)
        return out;
    const tracker::Voice& v = voices.voices[ch.setting];
    if (v.Sounding())
        out.hz = std::uint32_t((v.frequency + 32768) >> 16);
    out.volume = v.volume >> 6;
    if (v.sample >= m_song->samples.data() && v.sample < m_song->samples.data() + m_song->samples.size())
        out.sample = std::uint32_t(v.sample - m_song->samples.data()) + 1;
    return out;
}

// The OPL2's nine channels come out of the emulator as one sound: it is heard while any AdLib
// channel is, and runs on unheard once every one of them is muted. Muting one AdLib channel of
// several leaves it heard (the emulator gives no channel's sound apart).
void Player::RenderExtra(std::int32_t* left, std::int32_t* right, std::uint32_t frames, std::uint32_t rate,
                         std::uint64_t muted)
{
    if (!m_opl)
        return;
    bool heard = false;
    for (std::uint32_t i = 0; i < m_traceCount; ++i)
        heard = heard || (m_channels[m_traced[i]].adlib && (muted >> i & 1) == 0);
    m_opl->Render(left, right, frames, rate, heard);
}

std::unique_ptr<tracker::Player> MakePlayer(const tracker::Song& song, const tracker::PlayerConfig& config)
{
    return std::make_unique<Player>(song, config);
}

} // namespace st3
