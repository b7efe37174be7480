// Muting and soloing channels as the channel mask the engine takes: bit c is channel c + 1,
// muted. Solo is every other channel muted.
#pragma once

#include <cstdint>

namespace channelmask {

// Every channel of a song of this many channels.
constexpr std::uint32_t All(std::uint32_t channels)
{
    return channels >= 32 ? ~0u : (1u << channels) - 1;
}

constexpr bool IsMuted(std::uint32_t mask, std::uint32_t channel)
{
    return channel < 32 && (mask >> channel & 1u) != 0;
}

// Only this channel heard (of a song of `channels`).
constexpr bool IsSolo(std::uint32_t mask, std::uint32_t channel, std::uint32_t channels)
{
    return channels > 1 && channel < channels && (mask & All(channels)) == (All(channels) & ~(1u << channel));
}

constexpr std::uint32_t ToggledMute(std::uint32_t mask, std::uint32_t channel)
{
    return channel < 32 ? mask ^ (1u << channel) : mask;
}

// Solo for the channel; for one that is soloed already, every channel heard again.
constexpr std::uint32_t ToggledSolo(std::uint32_t mask, std::uint32_t channel, std::uint32_t channels)
{
    if (channel >= channels)
        return mask;
    return IsSolo(mask, channel, channels) ? 0u : All(channels) & ~(1u << channel);
}

static_assert(ToggledSolo(0, 1, 4) == 0b1101 && ToggledSolo(0b1101, 1, 4) == 0);
static_assert(IsSolo(0b1110, 0, 4) && !IsSolo(0b0110, 0, 4) && !IsSolo(0, 0, 1));

}  // namespace channelmask
