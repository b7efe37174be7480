#include "st3_opl.h"

#include <adplug/emuopl.h>
#include <algorithm>

namespace st3 {

namespace {

constexpr std::uint32_t kDefaultRate = 44100;
constexpr std::uint8_t kFnumLow = 0xA0;
constexpr std::uint8_t kKeyBlock = 0xB0;
constexpr std::uint8_t kKeyOn = 0x20;
constexpr std::uint8_t kLevel = 0x40;

} // namespace

OplChip::OplChip()
{
    Open(kDefaultRate);
}

OplChip::~OplChip() = default;

OplChip::OplChip(const OplChip& other)
    : m_registers(other.m_registers)
{
    Open(other.m_rate);
}

// A snapshot restored while playing: the chip this one has is reset and given the registers,
// which allocates nothing.
OplChip& OplChip::operator=(const OplChip& other)
{
    if (this == &other)
        return *this;
    m_registers = other.m_registers;
    if (m_rate != other.m_rate) {
        Open(other.m_rate);
    } else {
        m_emulator->init();
        Replay();
    }
    return *this;
}

void OplChip::Open(std::uint32_t rate)
{
    m_rate = rate;
    m_emulator = std::make_unique<CEmuopl>(int(rate), true, false);
    m_emulator->init();
    // The emulator sizes its buffers at its first block: done here, not while the sound plays.
    m_emulator->update(m_block.data(), int(kBlockFrames));
    m_emulator->init();
    Replay();
}

void OplChip::Replay()
{
    m_emulator->write(0x01, 0x20); // waveform select on, as Scream Tracker sets the card up
    for (std::uint32_t reg = 0x20; reg < m_registers.size(); ++reg)
        m_emulator->write(int(reg), m_registers[reg]);
}

void OplChip::Write(std::uint8_t reg, std::uint8_t value)
{
    m_registers[reg] = value;
    m_emulator->write(reg, value);
}

std::uint32_t OplChip::ChannelHz(std::uint32_t channel) const
{
    const std::uint8_t keyBlock = m_registers[kKeyBlock + channel];
    if (!(keyBlock & kKeyOn))
        return 0;
    const std::uint32_t fnum = m_registers[kFnumLow + channel] | (keyBlock & 3u) << 8;
    const std::uint32_t block = (keyBlock >> 2) & 7;
    const std::uint32_t shift = 20 - block;
    return std::uint32_t((std::uint64_t(fnum) * kClock + (1u << (shift - 1))) >> shift);
}

std::uint32_t OplChip::CarrierLevel(std::uint32_t channel) const
{
    return 63 - (m_registers[kLevel + kModulatorOffset[channel] + kCarrierDistance] & 63u);
}

void OplChip::Render(std::int32_t* left, std::int32_t* right, std::uint32_t frames, std::uint32_t rate, bool audible)
{
    if (rate != m_rate)
        Open(rate); // a change of output rate, once: the emulator is made for one
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, kBlockFrames);
        m_emulator->update(m_block.data(), int(n));
        // At the voices' scale: each side as a sampled voice at full volume on it.
        for (std::uint32_t i = 0; audible && i < n; ++i) {
            left[i] += m_block[i];
            right[i] += m_block[i];
        }
        left += n;
        right += n;
        frames -= n;
    }
}

} // namespace st3
