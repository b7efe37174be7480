// The song's flow: orders, rows, ticks, jumps and breaks, pattern loops and delays, song end.
#include <algorithm>

#include "format/it/it_format.h"
#include "it2_player.h"

namespace it2 {

namespace {

// Advances playback one tick at a time. Tick first closes a finished row through EndRow, which
// picks the next position and sets m_rowDue; StartRow then plays the row's cells and fixes how
// many ticks it lasts. m_played marks the rows heard in the current pass, and arriving at a marked
// row counts as the song's end. m_pool is set only while Tick runs, so code that reaches the
// mixer's voices has to be called from inside it.
const tracker::Cell kEmptyCell{};

}  // namespace

// Keeps a pointer to the song, so the song has to outlive the player.
Player::Player(const tracker::Song& song, const tracker::PlayerConfig& config)
    : m_song(&song),
      m_config(config),
      m_instrumentMode(song.Has(tracker::kFlagInstruments)),
      m_linear(song.Has(tracker::kFlagLinearSlides)),
      m_oldEffects(song.Has(tracker::kFlagOldEffects)),
      m_compatibleGxx(song.Has(tracker::kFlagCompatibleGxx))
{
    m_speed = song.initialSpeed;
    m_tempo = song.initialTempo;
    m_globalVolume = song.globalVolume;
    for (std::uint32_t c = 0; c < song.channels && c < m_channels.size(); ++c) {
        const tracker::ChannelSetting& s = song.channelSettings[c];
        ChannelState& ch = m_channels[c];
        // Brings the setting down to 0..64: 128 gives 129 / 4 = 32, 255 gives 256 / 4 = 64.
        ch.pan = std::min(64, (s.pan + 1) / 4);
        ch.surround = s.surround;
        ch.channelVolume = s.volume;
        ch.muted = !s.enabled;
    }
    m_played.assign(song.orders.size() * itformat::kMaxRows, 0);
    // A list with no playable order leaves the player ended from the start.
    m_ended = !EnterOrder(0, 0);
}

std::uint32_t Player::PatternRows(std::uint32_t order) const
{
    const std::uint16_t pattern = m_song->orders[order];
    if (pattern < m_song->patterns.size())
        return m_song->patterns[pattern].rows;
    return 64;  // a pattern the file does not hold plays as 64 empty rows
}

const tracker::Cell& Player::CellAt(std::uint32_t channel) const
{
    const std::uint16_t pattern = m_song->orders[m_order];
    if (pattern >= m_song->patterns.size())
        return kEmptyCell;
    return m_song->patterns[pattern].At(m_row, channel, m_song->channels);
}

// Moves to `row` of the first playable order from `order` on, skipping markers; false when the
// list ends first.
bool Player::EnterOrder(std::uint32_t order, std::uint32_t row)
{
    while (order < m_song->orders.size() && m_song->orders[order] == tracker::kOrderSkip)
        ++order;
    // On failure m_order and m_row keep their old values, so the caller has to choose another
    // place.
    if (order >= m_song->orders.size() || m_song->orders[order] == tracker::kOrderEnd)
        return false;
    m_order = order;
    // A row past the pattern's end falls back to the top: row 70 of a 64-row pattern becomes row
    // 0.
    m_row = row < PatternRows(order) ? row : 0;
    return true;
}

void Player::SongEnds()
{
    ++m_passes;
    // The marks go with the pass; left in place, a looping song would count another end at the
    // next row it entered.
    std::fill(m_played.begin(), m_played.end(), 0);
    if (!m_config.loop)
        m_ended = true;
}

void Player::Tick(tracker::VoicePool& voices)
{
    if (m_ended)
        return;
    // The song moves on at the start of the tick after a row's last, so that it ends on a tick
    // that plays nothing.
    if (m_rowEnded) {
        m_rowEnded = false;
        EndRow();
        if (m_ended)
            return;
    }
    m_pool = &voices;
    const std::uint32_t channels = m_song->channels;
    if (m_rowDue) {
        m_rowDue = false;
        StartRow();
    } else {
        for (std::uint32_t c = 0; c < channels; ++c) {
            ChannelState& ch = m_channels[c];
            // A delay as long as the row or longer is never reached: at 6 ticks the count runs
            // 0..5, so SD8 drops the cell, and the next StartRow clears it.
            if (ch.noteDelay >= 0 && std::uint32_t(ch.noteDelay) == m_tick) {
                ch.noteDelay = -1;
                PlayCell(c, ch.delayed);
                FirstTickEffects(c, ch.delayed);
            } else {
                LaterTickEffects(c, CellAt(c));
            }
        }
    }
    UpdateVoices(voices);
    // Recorded before m_tick moves on, so it names the tick just played.
    m_place = {m_order, m_row, m_tick, m_speed, m_tempo};
    m_pool = nullptr;
    if (++m_tick >= m_rowTicks)
        m_rowEnded = true;
}

void Player::StartRow()
{
    m_tick = 0;
    m_jumpOrder = m_breakRow = m_loopRow = -1;
    m_rowRepeats = 0;
    m_rowRepeatSet = false;
    m_extraTicks = 0;
    m_played[m_order * itformat::kMaxRows + m_row] = 1;
    for (std::uint32_t c = 0; c < m_song->channels; ++c) {
        const tracker::Cell& cell = CellAt(c);
        ChannelState& ch = m_channels[c];
        ch.noteDelay = -1;
        ch.noteCut = -1;
        ch.vibrato = ch.tremolo = ch.panbrello = ch.tremorOn = ch.arpeggioOn = ch.retriggerOn = false;
        ch.vibratoUnits = ch.arpeggioUnits = ch.tremoloDelta = 0;
        // SDx holds the row's note, instrument and volume back; x = 0 plays it at once.
        if (cell.effect == 19 && (cell.param >> 4) == 0xD && (cell.param & 0xF) != 0) {
            ch.noteDelay = cell.param & 0xF;
            ch.delayed = cell;
            continue;
        }
        PlayCell(c, cell);
        FirstTickEffects(c, cell);
    }
    // Worked out after the cells, so that what they set counts for this very row. Speed 6 with one
    // repeat and 2 extra ticks lasts 6 * 2 + 2 = 14.
    m_rowTicks = m_speed * (1 + m_rowRepeats) + m_extraTicks;
}

void Player::EndRow()
{
    m_rowDue = true;
    std::uint32_t order = m_order;
    std::uint32_t row = m_row + 1;
    bool loopBack = false;
    // A pattern loop wins over a jump or break on the same row.
    if (m_loopRow >= 0) {
        row = std::uint32_t(m_loopRow);
        loopBack = true;
    } else if (m_jumpOrder >= 0 || m_breakRow >= 0) {
        // A jump alone lands on row 0, a break alone in the next order; together they give the
        // break's row in the jump's order.
        order = m_jumpOrder >= 0 ? std::uint32_t(m_jumpOrder) : m_order + 1;
        row = m_breakRow >= 0 ? std::uint32_t(m_breakRow) : 0;
    } else if (row >= PatternRows(m_order)) {
        ++order;
        row = 0;
    }
    if (loopBack) {
        // A pattern loop plays its rows again without ending the song: they count as new.
        for (std::uint32_t r = row; r <= m_row; ++r)
            m_played[m_order * itformat::kMaxRows + r] = 0;
        m_row = row;
        return;
    }
    if (!EnterOrder(order, row)) {
        SongEnds();
        if (!EnterOrder(0, 0))
            m_ended = true;
        return;
    }
    // The position has already moved, so a looping song carries on from this row rather than from
    // the top.
    if (m_played[m_order * itformat::kMaxRows + m_row])
        SongEnds();
}

// Plays the song silently from its start into a scratch pool, so that speed, volumes and effect
// memory arrive as the flow leaves them. If the flow never touches the wanted row, the walk stops
// at the first due row beyond it.
void Player::SetPosition(std::uint32_t order, std::uint32_t row)
{
    Player walker(*m_song, tracker::PlayerConfig{});
    walker.m_config.rate = m_config.rate;
    tracker::VoicePool scratch;
    while (!walker.m_ended && !(walker.m_rowDue && walker.m_order >= order &&
                                (walker.m_order > order || walker.m_row >= row))) {
        // Rows are ended here because Tick would end one and start the next in a single call,
        // running past the place to stop.
        if (walker.m_rowEnded) {
            walker.m_rowEnded = false;
            walker.EndRow();
            continue;
        }
        walker.Tick(scratch);
    }
    const tracker::PlayerConfig config = m_config;
    const std::uint32_t passes = m_passes;
    *this = walker;
    m_config = config;
    m_passes = passes;
    m_ended = false;
    if (walker.m_ended)
        m_ended = !EnterOrder(0, 0);
    // Rows passed on the walk must not count as played, or reaching one again would end the song.
    std::fill(m_played.begin(), m_played.end(), 0);
    // The walk's notes sounded in the scratch pool and have no counterpart in the caller's.
    for (VirtualVoice& v : m_voices)
        v.active = false;
    for (ChannelState& ch : m_channels)
        ch.voice = kNoVoice;
    m_rowDue = true;
    m_rowEnded = false;
}

std::unique_ptr<tracker::Player> MakePlayer(const tracker::Song& song, const tracker::PlayerConfig& config)
{
    return std::make_unique<Player>(song, config);
}

}  // namespace it2
