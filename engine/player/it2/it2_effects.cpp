// The effects A..Z and the volume column, by Impulse Tracker's rules: on the row's first tick
// the ones that set things and the fine slides, on the others the slides and oscillators.
#include <algorithm>

#include "format/it/it_format.h"
#include "it2_player.h"

namespace it2 {

namespace {

// Runs the letter effects and the volume column on a channel's state, split between a row's first
// tick and its later ones. The first tick stores a cell's parameter in the channel's memory and
// the later ticks mostly slide by that memory, so FirstTickEffects must come before
// LaterTickEffects on a row. On both, the volume column goes before the effect, which then works
// on the volume or pitch the column left. Slides change the channel's own values, while vibrato,
// tremolo, panbrello and arpeggio leave their swing in separate fields. Letters count from 1, so
// an effect of 0 matches no case.
enum Effect : std::uint8_t {
    kA = 1, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM, kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ
};

// The Amiga-period reckoning of non-linear slides: the period is this over the frequency in Hz.
constexpr double kPeriodClock = 14317056.0;

}  // namespace

// A zero parameter recalls the last one and so can't itself be stored. Effects share a memory by
// passing the same field: D, K and L use volumeSlide, and E and F use pitchSlide, which G joins
// unless m_compatibleGxx is set.
std::uint8_t Player::Remember(std::uint8_t& memory, std::uint8_t param) const
{
    if (param)
        memory = param;
    return memory;
}

// Dxy's reading, shared by the channel volume, global volume and pan slides: Dx0 up and D0y
// down on the later ticks, DxF up and DFy down once on the first; anything else does nothing.
void Player::VolumeSlide(std::int32_t& value, std::uint8_t param, bool firstTick, std::int32_t top)
{
    const std::int32_t x = param >> 4, y = param & 0xF;
    std::int32_t delta = 0;
    // The order of the tests settles the overlaps. DFF is a fine slide up by 15, since this test
    // comes first; DF0 fails both fine tests and slides up by 15 on later ticks; D0F slides down
    // by 15 there.
    if (y == 0xF && x != 0)
        delta = firstTick ? x : 0;
    else if (x == 0xF && y != 0)
        delta = firstTick ? -y : 0;
    else if (y == 0)
        delta = firstTick ? 0 : x;
    else if (x == 0)
        delta = firstTick ? 0 : -y;
    value = std::clamp(value + delta, 0, top);
}

// Positive units raise the pitch: in 1/64 semitone with linear slides, in Amiga periods without.
void Player::PitchSlide(ChannelState& ch, std::int32_t units)
{
    // Frequency 0 would divide by zero in the period branch.
    if (ch.frequency == 0)
        return;
    if (m_linear) {
        ch.frequency = StepFrequency(ch.frequency, units);
        return;
    }
    // The frequency is in Hz x 65536. At 8363 Hz the period is about 1711.95; 4 units up make it
    // 1707.95, or about 8382.6 Hz. The floor of 1 keeps a long upward slide from reaching a zero
    // or negative period.
    const double period = std::max(1.0, kPeriodClock / (double(ch.frequency) / 65536.0) - units);
    ch.frequency = std::uint64_t(kPeriodClock / period * 65536.0);
}

// Moves the pitch towards the target by four units per step of speed. On arrival the active flag
// drops, so further calls do nothing until it is set again.
void Player::Portamento(ChannelState& ch, std::uint32_t speed)
{
    if (!ch.portamentoActive || ch.frequency == 0 || ch.target == 0)
        return;
    const std::int32_t units = std::int32_t(speed) * 4;
    if (ch.frequency < ch.target) {
        PitchSlide(ch, units);
        // A step rarely lands exactly on the target, so reaching or crossing it snaps to it.
        // Without this the next tick would slide back the other way.
        if (ch.frequency >= ch.target) {
            ch.frequency = ch.target;
            ch.portamentoActive = false;
        }
    } else if (ch.frequency > ch.target) {
        PitchSlide(ch, -units);
        if (ch.frequency <= ch.target) {
            ch.frequency = ch.target;
            ch.portamentoActive = false;
        }
    }
}

// The oscillators read their wave where they stand, then step on: a new note's first tick is
// the wave's start.
void Player::Vibrato(ChannelState& ch)
{
    // A random wave draws afresh on each call, -64..64, and ignores the position, which still
    // advances.
    const std::int32_t wave = ch.vibratoWave == Wave::kRandom ? std::int32_t(Random() % 129) - 64
                                                              : WaveAt(ch.vibratoWave, ch.vibratoPosition);
    // The position wraps at 256. Hxy stores its speed already times 4, so x = 4 adds 16 a tick and
    // comes round in 16 ticks.
    ch.vibratoPosition = std::uint8_t(ch.vibratoPosition + ch.vibratoSpeed);
    // Old effects mode's vibrato is twice as deep, as other formats have it.
    ch.vibratoUnits = wave * ch.vibratoDepth >> (m_oldEffects ? 5 : 6);
}

void Player::Tremolo(ChannelState& ch)
{
    const std::int32_t wave = ch.tremoloWave == Wave::kRandom ? std::int32_t(Random() % 129) - 64
                                                              : WaveAt(ch.tremoloWave, ch.tremoloPosition);
    // Unlike vibrato's, this speed is stored as the bare digit and scaled here. Storing it scaled
    // as well would run the wave four times too fast.
    ch.tremoloPosition = std::uint8_t(ch.tremoloPosition + ch.tremoloSpeed * 4);
    // The swing is kept apart from the channel's volume, so the volume itself is not worn away. A
    // wave of 64 at depth 8 gives 64 * 8 * 4 >> 6 = 32.
    ch.tremoloDelta = wave * ch.tremoloDepth * 4 >> 6;
}

void Player::Panbrello(ChannelState& ch)
{
    const std::int32_t wave = ch.panbrelloWave == Wave::kRandom ? std::int32_t(Random() % 129) - 64
                                                                : WaveAt(ch.panbrelloWave, ch.panbrelloPosition);
    // The speed is added unscaled, so the same digit runs four times slower than tremolo: at 4 the
    // wave takes 64 ticks to come round.
    ch.panbrelloPosition = std::uint8_t(ch.panbrelloPosition + ch.panbrelloSpeed);
    ch.panbrelloValue = wave * ch.panbrelloDepth >> 4;
}

// Ixy: x ticks heard, y silent, round and round across rows; 0 counts as 1, and old effects
// mode adds one to each.
void Player::Tremor(ChannelState& ch)
{
    // The phase flips when its count has run out, and the tick that flips it counts as its first.
    // With I31 and no old effects, three ticks are heard, then one is silent.
    if (ch.tremorCount == 0) {
        ch.tremorSilent = !ch.tremorSilent;
        std::uint8_t ticks = ch.tremorSilent ? (ch.tremor & 0xF) : (ch.tremor >> 4);
        if (m_oldEffects)
            ++ticks;
        ch.tremorCount = std::max<std::uint8_t>(ticks, 1);
    }
    --ch.tremorCount;
}

void Player::Retrigger(std::uint32_t channel)
{
    ChannelState& ch = m_channels[channel];
    const std::uint8_t every = std::max(1, ch.retrigger & 0xF);
    // The count runs on from row to row, as nothing here resets it at a row's start. Q03 fires on
    // each third call; a low digit of 0 is taken as 1 and fires on every call.
    if (++ch.retriggerCount < every)
        return;
    ch.retriggerCount = 0;
    std::int32_t& v = ch.volume;
    // The change is made to the channel's volume itself, so it builds up with each retrigger.
    // Division drops the fraction: 40 under digit 6 becomes 26. Digits 0 and 8 leave the volume
    // alone, and 60 under digit 14 reaches 90 before the clamp brings it to 64.
    switch (ch.retrigger >> 4) {
    case 1: v -= 1; break;
    case 2: v -= 2; break;
    case 3: v -= 4; break;
    case 4: v -= 8; break;
    case 5: v -= 16; break;
    case 6: v = v * 2 / 3; break;
    case 7: v /= 2; break;
    case 9: v += 1; break;
    case 10: v += 2; break;
    case 11: v += 4; break;
    case 12: v += 8; break;
    case 13: v += 16; break;
    case 14: v = v * 3 / 2; break;
    case 15: v *= 2; break;
    default: break;
    }
    v = std::clamp(v, 0, 64);
    // The pool's voice and the player's own entry share one index and must be reset together. With
    // no foreground voice the volume change above still stands.
    if (const std::int32_t index = Foreground(channel); index != kNoVoice) {
        tracker::Voice& out = m_pool->voices[std::size_t(index)];
        out.Start(out.sample);
        m_voices[std::size_t(index)].reckoned = 0;
        m_voices[std::size_t(index)].playedOut = false;
    }
}

void Player::VolumeColumnFirst(std::uint32_t channel, const tracker::Cell& cell)
{
    if (!cell.hasVolume)
        return;
    ChannelState& ch = m_channels[channel];
    const std::uint8_t v = cell.volume;
    // The ranges are tested in ascending order of the format's constants. Fine slides act here
    // once and have no branch in VolumeColumnLater.
    if (v >= itformat::kVolFineUp && v < itformat::kVolFineDown) {
        ch.volume = std::min(64, ch.volume + Remember(ch.columnSlide, v - itformat::kVolFineUp));
    } else if (v >= itformat::kVolFineDown && v < itformat::kVolSlideUp) {
        ch.volume = std::max(0, ch.volume - Remember(ch.columnSlide, v - itformat::kVolFineDown));
    } else if (v >= itformat::kVolSlideUp && v < itformat::kVolPitchDown) {
        // Up and down share one memory, so the remainder strips the direction and leaves the digit
        // 0..9. VolumeColumnLater tells the direction from the cell again.
        Remember(ch.columnSlide, std::uint8_t((v - itformat::kVolSlideUp) % 10));
    } else if (v >= itformat::kVolPitchDown && v <= itformat::kVolPitchUp + 9) {
        // The digit is scaled to the memory of E and F: a 3 is stored as 12, just as E0C would
        // store it, and a later E00 goes on with it.
        Remember(ch.pitchSlide, std::uint8_t((v - itformat::kVolPitchDown) % 10 * 4));
    } else if (v >= itformat::kVolPortamento && v < itformat::kVolVibrato) {
        Remember(m_compatibleGxx ? ch.portamento : ch.pitchSlide, kVolumePortamento[v - itformat::kVolPortamento]);
    } else if (v >= itformat::kVolVibrato && v <= itformat::kVolLast) {
        // Digit 0 keeps the last depth. The speed is whatever H or U last set, since the column
        // has no room for one.
        if (v > itformat::kVolVibrato)
            ch.vibratoDepth = std::uint8_t((v - itformat::kVolVibrato) * 4);
        ch.vibrato = true;
        if (!m_oldEffects)
            Vibrato(ch);
    }
}

void Player::VolumeColumnLater(std::uint32_t channel, const tracker::Cell& cell)
{
    if (!cell.hasVolume)
        return;
    ChannelState& ch = m_channels[channel];
    const std::uint8_t v = cell.volume;
    // The amounts come from memory, not from the cell's digit, so digit 0 continues the last
    // slide. This relies on VolumeColumnFirst having stored it on the row's first tick.
    if (v >= itformat::kVolSlideUp && v < itformat::kVolSlideDown)
        ch.volume = std::min(64, ch.volume + ch.columnSlide);
    else if (v >= itformat::kVolSlideDown && v < itformat::kVolPitchDown)
        ch.volume = std::max(0, ch.volume - ch.columnSlide);
    else if (v >= itformat::kVolPitchDown && v < itformat::kVolPitchUp)
        PitchSlide(ch, -std::int32_t(ch.pitchSlide) * 4);
    else if (v >= itformat::kVolPitchUp && v < itformat::kVolPitchUp + 10)
        PitchSlide(ch, std::int32_t(ch.pitchSlide) * 4);
    else if (v >= itformat::kVolPortamento && v < itformat::kVolVibrato)
        Portamento(ch, m_compatibleGxx ? ch.portamento : ch.pitchSlide);
    else if (v >= itformat::kVolVibrato && v <= itformat::kVolLast)
        Vibrato(ch);
}

void Player::FirstTickEffects(std::uint32_t channel, const tracker::Cell& cell)
{
    ChannelState& ch = m_channels[channel];
    VolumeColumnFirst(channel, cell);
    const std::uint8_t p = cell.param;
    switch (cell.effect) {
    case kA:
        if (p)
            m_speed = p;
        break;
    case kB:
        m_jumpOrder = p;
        break;
    case kC:
        // The parameter is taken as plain binary, so C10 means row 16. Like B, this merely notes
        // the destination.
        m_breakRow = p;
        break;
    case kD:
        VolumeSlide(ch.volume, Remember(ch.volumeSlide, p), true, 64);
        break;
    case kE:
    case kF: {
        const std::uint8_t m = Remember(ch.pitchSlide, p);
        // Memory from F0 is a fine slide of four units a step, from E0 an extra fine one of a
        // single unit: FF3 raises by 12 units, FE3 by 3. Smaller values wait for the later ticks,
        // where F05 moves 20 units each.
        const std::int32_t sign = cell.effect == kF ? 1 : -1;
        if (m >= 0xF0)
            PitchSlide(ch, sign * (m & 0xF) * 4);
        else if (m >= 0xE0)
            PitchSlide(ch, sign * (m & 0xF));
        break;
    }
    case kG:
        // Stores the speed alone; the slide itself runs on later ticks, so a row of one tick
        // doesn't move.
        Remember(m_compatibleGxx ? ch.portamento : ch.pitchSlide, p);
        break;
    case kH:
    case kU:
        // Each digit has its own memory, so H40 changes the speed and keeps the depth. U shares
        // both with H but stores a quarter of the depth for the same digit.
        if (p >> 4)
            ch.vibratoSpeed = std::uint8_t((p >> 4) * 4);
        if (p & 0xF)
            ch.vibratoDepth = std::uint8_t((p & 0xF) * (cell.effect == kH ? 4 : 1));
        ch.vibrato = true;
        if (!m_oldEffects)
            Vibrato(ch);
        break;
    case kI:
        Remember(ch.tremor, p);
        ch.tremorOn = true;
        Tremor(ch);
        break;
    case kJ:
        Remember(ch.arpeggio, p);
        ch.arpeggioOn = true;
        break;
    case kK:
        // The parameter belongs to the volume slide; the vibrato carries on with the speed and
        // depth already set.
        VolumeSlide(ch.volume, Remember(ch.volumeSlide, p), true, 64);
        ch.vibrato = true;
        if (!m_oldEffects)
            Vibrato(ch);
        break;
    case kL:
        VolumeSlide(ch.volume, Remember(ch.volumeSlide, p), true, 64);
        break;
    case kM:
        // A value above 64 is ignored, not clamped.
        if (p <= 64)
            ch.channelVolume = p;
        break;
    case kN:
        VolumeSlide(ch.channelVolume, Remember(ch.channelSlide, p), true, 64);
        break;
    case kO:
        Remember(ch.offset, p);
        break;
    case kP: {
        // Px0 slides left, P0x right: Dxy's reading on the pan seen from the right.
        std::int32_t fromRight = 64 - ch.pan;
        // From pan 20, P30 on a later tick sees 44 from the right, slides it to 47 and leaves pan
        // 17.
        VolumeSlide(fromRight, Remember(ch.panSlide, p), true, 64);
        ch.pan = 64 - fromRight;
        break;
    }
    case kQ:
        Remember(ch.retrigger, p);
        ch.retriggerOn = true;
        // A playable note in the cell already sounds on this tick, so counting starts with the
        // next one.
        if (!tracker::IsPlayableNote(cell.note))
            Retrigger(channel);
        break;
    case kR:
        if (p >> 4)
            ch.tremoloSpeed = p >> 4;
        if (p & 0xF)
            ch.tremoloDepth = p & 0xF;
        ch.tremolo = true;
        if (!m_oldEffects)
            Tremolo(ch);
        break;
    case kS:
        // The memory holds the whole byte, so S00 repeats the last S command of whatever kind.
        SEffect(channel, Remember(ch.lastS, p));
        break;
    case kT:
        if (p >= 0x20)
            m_tempo = p;
        else
            Remember(ch.tempoSlide, p);
        break;
    case kV:
        if (p <= 0x80)
            m_globalVolume = p;
        break;
    case kW:
        VolumeSlide(m_globalVolume, Remember(ch.globalSlide, p), true, 128);
        break;
    case kX:
        // Brings 0..255 to 0..64 with rounding: 80 hex gives 32 and FF gives 64.
        ch.pan = std::min(64, (p + 2) >> 2);
        ch.surround = false;
        break;
    case kY:
        if (p >> 4)
            ch.panbrelloSpeed = p >> 4;
        if (p & 0xF)
            ch.panbrelloDepth = p & 0xF;
        ch.panbrello = true;
        // Panbrello steps on the first tick in old effects mode too, where vibrato and tremolo
        // wait.
        Panbrello(ch);
        break;
    case kZ:
        Macro(channel, p);
        break;
    default:
        break;
    }
}

void Player::LaterTickEffects(std::uint32_t channel, const tracker::Cell& cell)
{
    ChannelState& ch = m_channels[channel];
    // The cut comes before the slides. The channel then forgets the voice, so later lookups don't
    // find one that has been cut.
    if (ch.noteCut == std::int32_t(m_tick) && Foreground(channel) != kNoVoice) {
        CutVoice(ch.voice);
        ch.voice = kNoVoice;
    }
    VolumeColumnLater(channel, cell);
    switch (cell.effect) {
    case kD:
        VolumeSlide(ch.volume, ch.volumeSlide, false, 64);
        break;
    case kE:
    case kF:
        if (ch.pitchSlide < 0xE0)
            PitchSlide(ch, (cell.effect == kF ? 4 : -4) * std::int32_t(ch.pitchSlide));
        break;
    case kG:
        Portamento(ch, m_compatibleGxx ? ch.portamento : ch.pitchSlide);
        break;
    case kH:
    case kU:
        Vibrato(ch);
        break;
    case kI:
        Tremor(ch);
        break;
    case kJ: {
        // J47 plays 0, +4, +7 semitones on ticks 0, 1, 2 and starts again at tick 3.
        const std::uint32_t step = m_tick % 3;
        const std::int32_t semitones = step == 0 ? 0 : step == 1 ? ch.arpeggio >> 4 : ch.arpeggio & 0xF;
        ch.arpeggioUnits = semitones * kUnitsPerSemitone;
        break;
    }
    case kK:
        Vibrato(ch);
        VolumeSlide(ch.volume, ch.volumeSlide, false, 64);
        break;
    case kL:
        Portamento(ch, m_compatibleGxx ? ch.portamento : ch.pitchSlide);
        VolumeSlide(ch.volume, ch.volumeSlide, false, 64);
        break;
    case kN:
        VolumeSlide(ch.channelVolume, ch.channelSlide, false, 64);
        break;
    case kP: {
        std::int32_t fromRight = 64 - ch.pan;
        VolumeSlide(fromRight, ch.panSlide, false, 64);
        ch.pan = 64 - fromRight;
        break;
    }
    case kQ:
        Retrigger(channel);
        break;
    case kR:
        Tremolo(ch);
        break;
    case kT:
        // The cell is tested, not the memory, so a row that sets the tempo doesn't also slide it.
        // From 125, T13 gives 128 after one tick and T03 gives 122.
        if (cell.param < 0x20) {
            const std::int32_t step = ch.tempoSlide & 0xF;
            const std::int32_t tempo = std::int32_t(m_tempo) + ((ch.tempoSlide >> 4) == 1 ? step : -step);
            if ((ch.tempoSlide >> 4) <= 1)
                m_tempo = std::uint32_t(std::clamp(tempo, 32, 255));
        }
        break;
    case kW:
        VolumeSlide(m_globalVolume, ch.globalSlide, false, 128);
        break;
    case kY:
        Panbrello(ch);
        break;
    default:
        break;
    }
}

void Player::SEffect(std::uint32_t channel, std::uint8_t param)
{
    ChannelState& ch = m_channels[channel];
    const std::uint8_t y = param & 0xF;
    const std::int32_t foreground = Foreground(channel);
    // Null when the channel has no foreground voice; the cases that use it must test it first.
    VirtualVoice* fore = foreground != kNoVoice ? &m_voices[std::size_t(foreground)] : nullptr;
    switch (param >> 4) {
    case 0x3:
        ch.vibratoWave = Wave(y & 3);
        break;
    case 0x4:
        ch.tremoloWave = Wave(y & 3);
        break;
    case 0x5:
        ch.panbrelloWave = Wave(y & 3);
        break;
    case 0x6:
        // Adds up over the channels of a row, whereas SEx below takes the first one met.
        m_extraTicks += y;
        break;
    case 0x7:
        if (y <= 2) {
            // Past notes: the background voices this channel started.
            for (VirtualVoice& v : m_voices) {
                if (v.active && v.background && v.host == channel)
                    ApplyAction(v, y == 0 ? tracker::NewNoteAction::kCut
                                          : y == 1 ? tracker::NewNoteAction::kNoteOff : tracker::NewNoteAction::kFade);
            }
        } else if (y <= 6) {
            // S73..S76 become 0..3 and are cast to NewNoteAction, so they depend on that enum's
            // order. The override stays with the channel, while the note now sounding is changed
            // at once.
            ch.actionOverride = std::int8_t(y - 3);
            if (fore)
                fore->action = tracker::NewNoteAction(y - 3);
        } else if (fore && y <= 0xC) {
            // Pairs of off and on: S77 and S78 switch envelope 0, S79 and S7A envelope 1, S7B and
            // S7C envelope 2.
            fore->envelopes[(y - 7) / 2].on = ((y - 7) & 1) != 0;
        }
        break;
    case 0x8:
        ch.pan = (y * 64 + 7) / 15;
        ch.surround = false;
        break;
    case 0x9:
        if (y <= 1)
            ch.surround = y == 1;
        break;
    case 0xA:
        ch.highOffset = y;
        break;
    case 0xB:
        // Each channel keeps its own start row and count. SB2 jumps back with the count at 2,
        // again at 1, and passes on at 0, so the passage is heard three times. The jump target is
        // shared, so the last channel to set it on a row wins.
        if (y == 0) {
            ch.loopRow = std::uint16_t(m_row);
        } else if (ch.loopCount == 0) {
            ch.loopCount = y;
            m_loopRow = ch.loopRow;
        } else if (--ch.loopCount > 0) {
            m_loopRow = ch.loopRow;
        } else {
            // Impulse Tracker starts the next loop after this one's end.
            ch.loopRow = std::uint16_t(m_row + 1);
        }
        break;
    case 0xC:
        // Cuts are looked for on later ticks, which tick 0 never reaches, so SC0 is taken as tick
        // 1.
        ch.noteCut = y ? y : 1;
        break;
    case 0xE:
        // Even SE0 claims the row: it sets no repeats and shuts out an SEx on a later channel.
        if (!m_rowRepeatSet) {
            m_rowRepeats = y;
            m_rowRepeatSet = true;
        }
        break;
    case 0xF:
        ch.activeMacro = y;
        break;
    default:
        break;
    }
}

}  // namespace it2
