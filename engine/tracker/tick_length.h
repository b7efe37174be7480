// The length of a tick in output frames at a tempo: 2.5 / tempo seconds (the PC trackers' rule,
// and the Amiga's CIA timer's at 125 BPM), the fractions carried from tick to tick so that a
// song's time comes out exact over its length.
#pragma once

#include <cstdint>

namespace tracker {

class TickLength {
public:
    // Frames of the next tick; tempo 0 counts as 1.
    std::uint32_t Next(std::uint32_t rate, std::uint32_t tempo)
    {
        const std::uint64_t per = 2 * std::uint64_t(tempo == 0 ? 1 : tempo);
        const std::uint64_t total = std::uint64_t(rate) * 5 + m_rest;
        m_rest = total % per;
        return static_cast<std::uint32_t>(total / per);
    }
    // The same tick in nanoseconds, without a rate: 2.5e9 / tempo, rounded down.
    static std::uint64_t Nanoseconds(std::uint32_t tempo)
    {
        return std::uint64_t(2500000000) / (tempo == 0 ? 1 : tempo);
    }

private:
    std::uint64_t m_rest = 0;  // in 1 / (2 x tempo) frames
};

}  // namespace tracker
