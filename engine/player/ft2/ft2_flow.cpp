// The song's flow, as FastTracker 2 moves it at the end of a row's last tick: pattern delay,
// loop and break, jump, and the order list's end.
#include <algorithm>

#include "ft2_player.h"

namespace ft2 {

namespace {

// Rows one pass may play before it counts as ended even inside pattern loops that never finish.
constexpr std::uint32_t kMostRowsInAPass = 1u << 18;

}  // namespace

void Player::StartOrder(std::uint32_t order)
{
    m_order = order;
    m_pattern = &m_song->patterns[m_song->orders[order]];
}

std::uint64_t& Player::VisitedWord(std::uint32_t order, std::uint32_t row, std::uint64_t& mask)
{
    const std::uint32_t bit = order * 256 + row;
    mask = std::uint64_t(1) << (bit % 64);
    return m_visited[bit / 64];
}

// Marks the row played; a row played before in this pass ends the pass.
bool Player::EnterRow()
{
    std::uint64_t mask = 0;
    std::uint64_t& word = VisitedWord(m_order, m_row, mask);
    const bool again = (word & mask) != 0;
    word |= mask;
    return !again && ++m_rowsThisPass < kMostRowsInAPass;
}

// A pattern loop going round plays its rows again without returning anywhere: they count as not
// yet played, each time, so that only a later return to them ends the pass.
void Player::ForgetLoopRows(std::uint32_t first, std::uint32_t last)
{
    for (std::uint32_t row = first; row <= last && row < 256; ++row) {
        std::uint64_t mask = 0;
        std::uint64_t& word = VisitedWord(m_order, row, mask);
        word &= ~mask;
    }
}

void Player::MoveOn()
{
    if (!m_moveDue)
        return;
    m_moveDue = false;
    // F00: FastTracker 2's timer, set to 0, would count down from 65535; the song stops there,
    // its pass over.
    if (m_speed == 0) {
        ++m_passes;
        m_ended = true;
    } else
        NextRow();
}

void Player::NextRow()
{
    const std::uint32_t fromOrder = m_order, fromRow = m_row;
    ++m_row;
    if (m_delay != 0) {
        m_delayRepeats = m_delay;
        m_delay = 0;
    }
    if (m_delayRepeats != 0 && --m_delayRepeats != 0)
        --m_row;
    bool jumped = m_breakFlag || m_jumpFlag;
    if (m_breakFlag) {
        m_breakFlag = false;
        ForgetLoopRows(m_breakRow, fromRow);
        m_row = m_breakRow;
    }
    bool wrapped = false;
    if (m_row >= m_pattern->rows || m_jumpFlag) {
        // The break row is kept after a pattern loop, so the next pattern starts where the loop
        // did: FastTracker 2 only clears it here.
        m_row = m_breakRow;
        m_breakRow = 0;
        m_jumpFlag = false;
        std::uint32_t next = m_jumpOrder >= 0 ? std::uint32_t(m_jumpOrder) : m_order + 1;
        m_jumpOrder = -1;
        if (next >= m_song->orders.size()) {
            next = m_restart;
            wrapped = true;
        }
        StartOrder(next);
        // A break to a row past the next pattern's end starts it at its top (our reading; the
        // tracker would read past its rows).
        if (m_row >= m_pattern->rows)
            m_row = 0;
    }
    if (m_order == fromOrder && m_row == fromRow && !jumped && !wrapped)
        return; // a delayed row's repeat
    if (wrapped || !EnterRow()) {
        ++m_passes;
        if (!m_config.loop) {
            m_ended = true;
            return;
        }
        std::fill(m_visited.begin(), m_visited.end(), 0);
        m_rowsThisPass = 0;
        EnterRow();
    }
}

}  // namespace ft2
