// Places and time in the song as a whole: its length in orders, positioning, and its duration.
#include "module_file.h"

std::uint32_t CModuleFile::GetSongLength() const
{
    for (std::uint32_t i = 0; i < kFileOrders; ++i) {
        if (m_Order[i] >= kEndMarker)
            return i;
    }
    return kFileOrders;
}

void CModuleFile::SetSongPosition(SongPosition position)
{
    std::uint32_t order = position >> 6;
    const std::uint32_t row = position & 63;
    if (order > kFileOrders - 1)
        order = 0;
    m_nOrder = order;
    m_nPattern = m_Order[order];
    // The sequencer reads the row after m_nRow next, so stand one row before the target.
    if (row == 0) {
        m_nNextOrder = order;
        m_nRow = 63;
    } else {
        m_nNextOrder = order + 1;
        m_nRow = row - 1;
    }
    m_nTickFrames = 0;
}

// Walks the rows once, reading only the commands that change the flow or the timing. A jump
// back (or to the same order) ends the walk, so a song that loops on itself counts one pass.
std::uint32_t CModuleFile::GetSongDuration() const
{
    constexpr std::uint32_t kPositionJump = 11, kPatternBreak = 13, kSpeedTempo = 15;
    std::uint32_t milliseconds = 0;
    std::uint32_t speed = 6, tempo = 125;
    std::uint32_t order = 0, nextOrder = 0, row = 63, pattern = 0;
    if (m_nLoadState != 2)
        return 0;
    for (;;) {
        row = (row + 1) & 63;
        if (row == 0) {
            order = nextOrder;
            nextOrder += 1;
            pattern = m_Order[order];
        }
        if (pattern >= kEndMarker)
            break;
        const std::uint8_t* cells = m_pPatterns[pattern] + row * m_nChannels * 4;
        for (std::uint32_t c = 0; c < m_nChannels; ++c) {
            const std::uint32_t command = cells[c * 4 + 2] & 0x0F;
            const std::uint32_t param = cells[c * 4 + 3];
            if (command == kPositionJump) {
                const std::uint32_t target = param & 127;
                if (target <= order)
                    return (milliseconds + 500) / 1000;
                nextOrder = target;
                row = 63;
            } else if (command == kPatternBreak) {
                row = 63;
            } else if (command == kSpeedTempo && param != 0) {
                if (param <= 31)
                    speed = param;
                else
                    tempo = param;
            }
        }
        milliseconds += speed * (5000 / (2 * tempo));  // each tick rounded down on its own
    }
    return (milliseconds + 500) / 1000;
}

// The flow from a row on depends on that row alone (jumps and breaks are fixed in the cells,
// and the order after a pattern is always the next one unless a jump says otherwise), so a song
// that comes back to a row it has played repeats for ever.
bool CModuleFile::SongEndsFrom(SongPosition position) const
{
    constexpr std::uint32_t kPositionJump = 11, kPatternBreak = 13;
    if (m_nLoadState != 2)
        return true;
    std::uint32_t order = position >> 6;
    std::uint32_t row = position & 63;
    if (order > kFileOrders - 1)
        order = 0;
    bool played[kFileOrders * kRowsPerPattern] = {};
    for (;;) {
        // Entry 128 is always an end marker, so the order index stays within the list.
        const std::uint32_t pattern = m_Order[order];
        if (pattern >= kEndMarker)
            return true;
        bool& seen = played[order * kRowsPerPattern + row];
        if (seen)
            return false;
        seen = true;
        const std::uint8_t* cells = m_pPatterns[pattern] + row * m_nChannels * 4;
        std::uint32_t nextOrder = order + 1;
        bool leave = row == 63;
        for (std::uint32_t c = 0; c < m_nChannels; ++c) {
            const std::uint32_t command = cells[c * 4 + 2] & 0x0F;
            if (command == kPositionJump) {
                nextOrder = cells[c * 4 + 3] & 127;
                leave = true;
            } else if (command == kPatternBreak) {
                leave = true;
            }
        }
        if (leave) {
            order = nextOrder;
            row = 0;
        } else {
            row += 1;
        }
    }
}
