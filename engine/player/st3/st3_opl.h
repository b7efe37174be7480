// The OPL2 that Scream Tracker's AdLib channels play on: an emulator from the adplug library,
// with a copy of every register written. The emulator's own state (operator phases and envelope
// stages) cannot be copied, so a copy of the chip is a fresh emulator that has been given the
// register file again: notes held at the copy start their envelopes anew, which is the nearest a
// snapshot of it can honestly come. A true snapshot would need the emulator's whole operator
// state (phase and envelope counters, the noise and vibrato generators), which its library does
// not give out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class Copl;

namespace st3 {

class OplChip {
public:
    static constexpr std::uint32_t kChannels = 9;
    static constexpr std::uint32_t kClock = 49716; // the OPL2's sample rate, Hz

    OplChip();
    ~OplChip();
    OplChip(const OplChip& other);
    OplChip& operator=(const OplChip& other);

    void Write(std::uint8_t reg, std::uint8_t value);
    std::uint8_t Register(std::uint8_t reg) const { return m_registers[reg]; }

    // The frequency a channel sounds at (0 when its key is up) and its carrier's output level,
    // 0..63.
    std::uint32_t ChannelHz(std::uint32_t channel) const;
    std::uint32_t CarrierLevel(std::uint32_t channel) const;

    // Adds `frames` of the chip's sound into interleaved stereo sums, at `rate`.
    // audible false: the chip runs on, adding nothing.
    void Render(std::int32_t* left, std::int32_t* right, std::uint32_t frames, std::uint32_t rate, bool audible = true);

private:
    void Open(std::uint32_t rate);
    void Replay();

    std::array<std::uint8_t, 256> m_registers{};
    std::unique_ptr<Copl> m_emulator;
    std::uint32_t m_rate = 0;
    static constexpr std::uint32_t kBlockFrames = 512;
    std::array<std::int16_t, kBlockFrames> m_block{};
};

// The operators of each melody channel: modulator at these offsets, carrier 3 after.
inline constexpr std::array<std::uint8_t, OplChip::kChannels> kModulatorOffset = {0, 1, 2, 8, 9, 10, 16, 17, 18};
inline constexpr std::uint8_t kCarrierDistance = 3;

} // namespace st3
