// Scream Tracker's AdLib channels: the instrument's registers into the OPL2 at each note, the
// channel's period and volume into its F-number, block and carrier level on every change.
#include <algorithm>

#include "format/s3m/s3m_format.h"

#include "st3_player.h"

namespace st3 {

namespace {

using s3mformat::kFirstAdlib;
constexpr std::uint8_t kKeyOn = 0x20;
// The F-number at block 0 of a note whose period is 1: C-4 of an 8363 Hz instrument (period 1712)
// sounds at block 4, F-number 363, the OPL2's C in Scream Tracker's own note table.
constexpr std::uint32_t kFnumTimesPeriod = 363 * 16 * 1712;

// Where each of the patch's bytes goes, by operator (0 modulator, 1 carrier) or channel (2).
struct PatchRegister {
    std::uint8_t base;
    std::uint8_t target;
};
constexpr std::array<PatchRegister, 11> kPatchRegisters = {{
    {0x20, 0},
    {0x20, 1},
    {0x40, 0},
    {0x40, 1},
    {0x60, 0},
    {0x60, 1},
    {0x80, 0},
    {0x80, 1},
    {0xE0, 0},
    {0xE0, 1},
    {0xC0, 2},
}};
constexpr std::size_t kCarrierLevelByte = 3;

} // namespace

void Player::WriteAdlib(Channel& ch)
{
    if (!m_opl)
        return;
    OplChip& opl = *m_opl;
    const std::uint8_t n = std::uint8_t(ch.setting - kFirstAdlib);
    const std::uint8_t modulator = kModulatorOffset[n];
    const std::uint8_t carrier = std::uint8_t(modulator + kCarrierDistance);
    const std::uint8_t keyBlock = std::uint8_t(0xB0 + n);
    bool force = false;
    if (ch.stop || ch.trigger) {
        opl.Write(keyBlock, opl.Register(keyBlock) & std::uint8_t(~kKeyOn));
        ch.stop = false;
        ch.writtenPeriod = ch.writtenVolume = -1;
    }
    if (ch.trigger) {
        const auto& r = ch.sample->patch.registers;
        for (std::size_t i = 0; i < kPatchRegisters.size(); ++i) {
            const PatchRegister& pr = kPatchRegisters[i];
            const std::uint8_t at = pr.target == 2 ? n : pr.target == 1 ? carrier : modulator;
            opl.Write(std::uint8_t(pr.base + at), r[i]);
        }
        ch.trigger = false;
        force = true;
    }
    if (!ch.playing || !ch.sample)
        return;
    const std::int32_t volume = ch.cut ? 0 : std::min(ch.outVolume, 63) * m_globalVolume / 64;
    if (force || volume != ch.writtenVolume) {
        // The channel's volume scales the carrier's output, the instrument's own level its top.
        const std::uint8_t level = ch.sample->patch.registers[kCarrierLevelByte];
        const std::int32_t output = (63 - (level & 63)) * volume / 63;
        opl.Write(std::uint8_t(0x40 + carrier), std::uint8_t((level & 0xC0) | (63 - output)));
        ch.writtenVolume = volume;
    }
    if ((force || ch.outPeriod != ch.writtenPeriod) && ch.outPeriod > 0) {
        std::uint32_t fnum = kFnumTimesPeriod / std::uint32_t(ch.outPeriod);
        std::uint32_t block = 0;
        while (fnum >= 1024 && block < 7) {
            fnum >>= 1;
            ++block;
        }
        fnum = std::min<std::uint32_t>(fnum, 1023);
        opl.Write(std::uint8_t(0xA0 + n), std::uint8_t(fnum & 0xFF));
        opl.Write(keyBlock, std::uint8_t(kKeyOn | block << 2 | fnum >> 8));
        ch.writtenPeriod = ch.outPeriod;
    }
}

} // namespace st3
