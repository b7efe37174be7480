// The effects of a row's later ticks, as FastTracker 2 runs them on one channel: the volume
// column's slides, vibrato and portamento first, then the effect column's.
#include <algorithm>

#include "ft2_player.h"
#include "ft2_tables.h"
#include "xm/xm_format.h"

namespace ft2 {

using namespace xmformat;

namespace {

std::uint8_t Nibble(std::uint8_t param)
{
    return param & 0x0F;
}

// The size of a vibrato's or tremolo's wave at a position, 0..255: the sine's half wave, the
// ramp (its direction by `rampPhase`'s half of the cycle) or the square.
std::uint32_t WaveSize(std::uint8_t position, std::uint32_t wave, std::uint8_t rampPhase)
{
    const std::uint32_t step = (position >> 2) & 0x1F;
    switch (wave) {
    case 0:
        return kVibratoSine[step];
    case 1:
        return rampPhase >= 128 ? (step << 3) ^ 0xFF : step << 3;
    default:
        return 255;
    }
}

}  // namespace

void Player::TickEffects(Channel& ch)
{
    VolumeColumnTick(ch);
    const std::uint8_t param = ch.param;
    switch (ch.effect) {
    case kArpeggio:
        if (param != 0)
            Arpeggio(ch);
        break;
    case kPortaUp:
        // 1xx and 2xx keep their speeds apart.
        if (param != 0)
            ch.portaUpSpeed = param;
        ch.realPeriod = std::uint16_t(std::max<std::int32_t>(ch.realPeriod - ch.portaUpSpeed * 4, 1));
        ch.outPeriod = ch.realPeriod;
        break;
    case kPortaDown:
        if (param != 0)
            ch.portaDownSpeed = param;
        ch.realPeriod = std::uint16_t(std::min<std::int32_t>(ch.realPeriod + ch.portaDownSpeed * 4, 31999));
        ch.outPeriod = ch.realPeriod;
        break;
    case kTonePorta:
        Portamento(ch);
        break;
    case kVibrato:
        if (Nibble(param) != 0)
            ch.vibratoDepth = Nibble(param);
        if ((param >> 4) != 0)
            ch.vibratoSpeed = std::uint8_t((param >> 4) << 2);
        Vibrato(ch);
        break;
    case kTonePortaVolSlide:
        Portamento(ch);
        VolumeSlide(ch);
        break;
    case kVibratoVolSlide:
        Vibrato(ch);
        VolumeSlide(ch);
        break;
    case kTremolo:
        Tremolo(ch);
        break;
    case kVolumeSlide:
        VolumeSlide(ch);
        break;
    case kExtended: {
        const std::uint8_t value = Nibble(param);
        const std::uint32_t tick = TicksIntoRow();
        switch (param >> 4) {
        case kRetrig:
            // E9x retriggers on every tick that is a multiple of x (tick 0's is the row's note).
            if (value != 0 && tick % value == 0) {
                TriggerNote(ch, tracker::kNoNote, 0, 0);
                TriggerInstrument(ch);
            }
            break;
        case kNoteCut:
            if (tick == value)
                ch.realVolume = ch.outVolume = 0;
            break;
        case kNoteDelay:
            if (tick == value) {
                // The delayed cell: its note (or the last one), its instrument's volumes, the
                // envelopes over, and of the volume column only a volume or a panning.
                TriggerNote(ch, ch.cellNote, 0, 0);
                if (ch.cellInstrument != 0)
                    ResetVolumes(ch);
                TriggerInstrument(ch);
                if (ch.volumeColumn >= 0x10 && ch.volumeColumn <= 0x50)
                    ch.realVolume = ch.outVolume = ch.volumeColumn - 0x10;
                else if ((ch.volumeColumn >> 4) == kVolSetPan)
                    ch.outPan = Nibble(ch.volumeColumn) << 4;
            }
            break;
        default:
            break;
        }
        break;
    }
    case kGlobalVolumeSlide: {
        if (param != 0)
            ch.globalVolumeSlideSpeed = param;
        const std::uint8_t speed = ch.globalVolumeSlideSpeed;
        if ((speed >> 4) != 0)
            m_globalVolume = std::min<std::int32_t>(m_globalVolume + (speed >> 4), 64);
        else
            m_globalVolume = std::max<std::int32_t>(m_globalVolume - Nibble(speed), 0);
        break;
    }
    case kKeyOff:
        if (TicksIntoRow() == (param & 31u))
            KeyOff(ch);
        break;
    case kPanSlide: {
        if (param != 0)
            ch.panSlideSpeed = param;
        const std::uint8_t speed = ch.panSlideSpeed;
        if ((speed >> 4) != 0)
            ch.outPan = std::min<std::int32_t>(ch.outPan + (speed >> 4), 255);
        else
            ch.outPan = std::max<std::int32_t>(ch.outPan - Nibble(speed), 0);
        break;
    }
    case kMultiRetrig:
        MultiRetrig(ch);
        break;
    case kTremor:
        Tremor(ch);
        break;
    default:
        break;
    }
}

void Player::VolumeColumnTick(Channel& ch)
{
    const std::uint8_t value = Nibble(ch.volumeColumn);
    switch (ch.volumeColumn >> 4) {
    case kVolSlideDown:
        ch.realVolume = ch.outVolume = std::max(ch.realVolume - value, 0);
        break;
    case kVolSlideUp:
        ch.realVolume = ch.outVolume = std::min(ch.realVolume + value, 64);
        break;
    case kVolVibrato:
        if (value != 0)
            ch.vibratoDepth = value;
        Vibrato(ch);
        break;
    case kVolPanLeft:
        // FastTracker 2 subtracts by adding the byte's complement, so a slide of 0 sends the
        // panning to the far left.
        ch.outPan = (value == 0 || ch.outPan < value) ? 0 : ch.outPan - value;
        break;
    case kVolPanRight:
        ch.outPan = std::min<std::int32_t>(ch.outPan + value, 255);
        break;
    case kVolTonePorta:
        Portamento(ch);
        break;
    default:
        break;
    }
}

// The nearest note to the period at the channel's finetune, some semitones up, from the table.
std::uint16_t Player::Relocate(const Channel& ch, std::uint16_t period, std::uint8_t semitones) const
{
    const std::uint32_t fine = FinetuneStep(ch.finetune);
    // A binary search over the 96 notes of the keyboard for the last one whose period, half a
    // semitone flat, is still above the period: the note nearest to it.
    std::uint32_t low = 0, high = 96;
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t middle = (low + high) / 2;
        const std::uint32_t index = middle * kNoteSteps + fine;
        const std::uint16_t boundary = NotePeriod(m_linear, index >= 8 ? index - 8 : 0);
        if (period >= boundary)
            high = middle;
        else
            low = middle;
    }
    std::uint32_t index = (low + semitones) * kNoteSteps + fine;
    // Past the table's last usable entry FastTracker 2 reads its last one.
    index = std::min<std::uint32_t>(index, 8 * 12 * kNoteSteps + 15);
    return NotePeriod(m_linear, index);
}

void Player::Arpeggio(Channel& ch) const
{
    const std::uint8_t part = ArpeggioPart(m_timer);
    if (part == 0)
        ch.outPeriod = ch.realPeriod;
    else
        ch.outPeriod = Relocate(ch, ch.realPeriod, part == 1 ? ch.param >> 4 : Nibble(ch.param));
}

void Player::Portamento(Channel& ch) const
{
    if (ch.portaDirection == Channel::Porta::kNone)
        return;
    if (ch.portaDirection == Channel::Porta::kUp) {
        const std::int32_t period = std::int32_t(std::int16_t(ch.realPeriod)) - ch.portaSpeed;
        if (period <= std::int32_t(std::int16_t(ch.wantPeriod))) {
            ch.portaDirection = Channel::Porta::kDown;
            ch.realPeriod = ch.wantPeriod;
        } else {
            ch.realPeriod = std::uint16_t(period);
        }
    } else {
        const std::uint32_t period = std::uint32_t(ch.realPeriod) + ch.portaSpeed;
        ch.realPeriod = period >= ch.wantPeriod ? ch.wantPeriod : std::uint16_t(period);
    }
    ch.outPeriod = ch.glissando ? Relocate(ch, ch.realPeriod, 0) : ch.realPeriod;
}

void Player::Vibrato(Channel& ch)
{
    const std::uint32_t amount = (WaveSize(ch.vibratoPosition, ch.waveControl & 3, ch.vibratoPosition) * ch.vibratoDepth) >> 5;
    if (ch.vibratoPosition >= 128)
        ch.outPeriod = std::uint16_t(ch.realPeriod - amount);
    else
        ch.outPeriod = std::uint16_t(ch.realPeriod + amount);
    ch.vibratoPosition = std::uint8_t(ch.vibratoPosition + ch.vibratoSpeed);
}

void Player::Tremolo(Channel& ch)
{
    const std::uint8_t param = ch.param;
    if (Nibble(param) != 0)
        ch.tremoloDepth = Nibble(param);
    if ((param >> 4) != 0)
        ch.tremoloSpeed = std::uint8_t((param >> 4) << 2);
    // FastTracker 2's ramp takes its direction from the vibrato's phase, not the tremolo's.
    const std::int32_t amount =
        std::int32_t(WaveSize(ch.tremoloPosition, (ch.waveControl >> 4) & 3, ch.vibratoPosition) * ch.tremoloDepth) >> 6;
    if (ch.tremoloPosition >= 128)
        ch.outVolume = std::max(ch.realVolume - amount, 0);
    else
        ch.outVolume = std::min(ch.realVolume + amount, 64);
    ch.tremoloPosition = std::uint8_t(ch.tremoloPosition + ch.tremoloSpeed);
}

// Axy, and the slides of 5xy and 6xy, one memory for the three: up by x if x, else down by y.
void Player::VolumeSlide(Channel& ch)
{
    if (ch.param != 0)
        ch.volumeSlideSpeed = ch.param;
    const std::uint8_t speed = ch.volumeSlideSpeed;
    if ((speed >> 4) == 0)
        ch.realVolume = std::max(ch.realVolume - Nibble(speed), 0);
    else
        ch.realVolume = std::min(ch.realVolume + (speed >> 4), 64);
    ch.outVolume = ch.realVolume;
}

// Rxy: its tick counter runs on across rows and is only reset by a new instrument, so a
// retrigger comes every y ticks of the song, not of the row.
void Player::MultiRetrig(Channel& ch)
{
    if (Nibble(ch.param) != 0)
        ch.retrigSpeed = Nibble(ch.param);
    if ((ch.param >> 4) != 0)
        ch.retrigVolume = ch.param >> 4;
    if (++ch.retrigCount < ch.retrigSpeed)
        return;
    ch.retrigCount = 0;
    std::int32_t volume = ch.realVolume;
    switch (ch.retrigVolume) {
    case 0x1:
        volume -= 1;
        break;
    case 0x2:
        volume -= 2;
        break;
    case 0x3:
        volume -= 4;
        break;
    case 0x4:
        volume -= 8;
        break;
    case 0x5:
        volume -= 16;
        break;
    case 0x6:
        volume = (volume >> 1) + (volume >> 3) + (volume >> 4);
        break;
    case 0x7:
        volume >>= 1;
        break;
    case 0x9:
        volume += 1;
        break;
    case 0xA:
        volume += 2;
        break;
    case 0xB:
        volume += 4;
        break;
    case 0xC:
        volume += 8;
        break;
    case 0xD:
        volume += 16;
        break;
    case 0xE:
        volume = (volume >> 1) + volume;
        break;
    case 0xF:
        volume += volume;
        break;
    default:
        break;
    }
    ch.realVolume = ch.outVolume = std::clamp(volume, 0, 64);
    if (ch.volumeColumn >= 0x10 && ch.volumeColumn <= 0x50)
        ch.realVolume = ch.outVolume = ch.volumeColumn - 0x10;
    else if ((ch.volumeColumn >> 4) == kVolSetPan)
        ch.outPan = Nibble(ch.volumeColumn) << 4;
    TriggerNote(ch, tracker::kNoNote, 0, 0);
}

// Txy: x + 1 ticks heard, y + 1 silent, the count kept across rows.
void Player::Tremor(Channel& ch)
{
    if (ch.param != 0)
        ch.tremorParam = ch.param;
    bool on = (ch.tremorPosition & 0x80) != 0;
    std::int32_t left = std::int32_t(ch.tremorPosition & 0x7F) - 1;
    if (left < 0) {
        on = !on;
        left = on ? ch.tremorParam >> 4 : Nibble(ch.tremorParam);
    }
    ch.tremorPosition = std::uint8_t((on ? 0x80 : 0) | left);
    ch.outVolume = on ? ch.realVolume : 0;
}

}  // namespace ft2
