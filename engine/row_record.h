// Which rows of the song have been played, by order and row: how a walk through the song tells
// that it has come back to a row it has played.
#pragma once

#include <cstdint>

#include "mod_format.h"

class RowRecord {
public:
    static constexpr std::uint32_t kOrders = modformat::kOrderListBytes;

    // Marks the row as played; true when it already was.
    bool Visit(std::uint32_t order, std::uint32_t row)
    {
        const std::uint64_t bit = std::uint64_t(1) << (row & 63);
        std::uint64_t& rows = m_rows[order % kOrders];
        const bool seen = (rows & bit) != 0;
        rows |= bit;
        return seen;
    }
    bool Played(std::uint32_t order, std::uint32_t row) const
    {
        return (m_rows[order % kOrders] >> (row & 63)) & 1;
    }
    void Clear()
    {
        for (std::uint64_t& rows : m_rows)
            rows = 0;
    }

private:
    std::uint64_t m_rows[kOrders] = {};  // bit r of entry o: row r of order o
};
