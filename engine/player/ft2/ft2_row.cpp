// A row's tick 0 on one channel, as FastTracker 2 reads a cell: what a note, an instrument
// number, a key-off, a tone portamento and a note delay each start, then the effects of tick 0.
#include <algorithm>

#include "ft2_player.h"
#include "ft2_tables.h"
#include "xm/xm_format.h"

namespace ft2 {

using namespace xmformat;

namespace {

bool IsVibrato(std::uint8_t effect)
{
    return effect == kVibrato || effect == kVibratoVolSlide;
}

std::uint8_t Nibble(std::uint8_t param)
{
    return param & 0x0F;
}

}  // namespace

void Player::ReadCell(Channel& ch, const tracker::Cell& cell)
{
    ch.volumeColumn = cell.volume;
    // The pitch an arpeggio or a vibrato left is set back when the row after runs neither.
    if (ch.effect == kArpeggio) {
        if (ch.param != 0)
            ch.outPeriod = ch.realPeriod;
    } else if (IsVibrato(ch.effect) && !IsVibrato(cell.effect)) {
        ch.outPeriod = ch.realPeriod;
    }
    ch.effect = cell.effect;
    ch.param = cell.param;
    ch.cellNote = cell.note;
    ch.cellInstrument = cell.instrument;

    const std::uint8_t instrument = cell.instrument <= kMaxInstruments ? cell.instrument : 0;
    if (instrument != 0)
        ch.instrumentNumber = instrument;

    const std::uint8_t extended = cell.param >> 4;
    bool checkEffects = true;
    if (cell.effect == kExtended) {
        // EDx with x > 0: the whole cell waits for its tick.
        if (extended == kNoteDelay && Nibble(cell.param) != 0)
            return;
        // E90 retriggers on tick 0: the note is played again even if the cell has none.
        if (cell.param == (kRetrig << 4))
            checkEffects = false;
    }
    if (checkEffects) {
        if ((ch.volumeColumn >> 4) == kVolTonePorta) {
            // The volume column's portamento shares the speed of 3xx, sixteen times as coarse.
            if (Nibble(ch.volumeColumn) != 0)
                ch.portaSpeed = std::uint16_t(Nibble(ch.volumeColumn) << 6);
            PreparePortamento(ch, cell);
            TickZeroEffects(ch);
            return;
        }
        if (cell.effect == kTonePorta || cell.effect == kTonePortaVolSlide) {
            if (cell.effect == kTonePorta && cell.param != 0)
                ch.portaSpeed = std::uint16_t(cell.param << 2);
            PreparePortamento(ch, cell);
            TickZeroEffects(ch);
            return;
        }
        // K00 is a key-off at once, and the note beside it is not played.
        if (cell.effect == kKeyOff && cell.param == 0) {
            KeyOff(ch);
            if (instrument != 0)
                ResetVolumes(ch);
            TickZeroEffects(ch);
            return;
        }
        if (cell.note == tracker::kNoNote) {
            // An instrument alone: the volume and panning of the sample playing come back and
            // the envelopes start over; the sample goes on.
            if (instrument != 0) {
                ResetVolumes(ch);
                TriggerInstrument(ch);
            }
            TickZeroEffects(ch);
            return;
        }
    }
    if (cell.note == tracker::kNoteOff)
        KeyOff(ch);
    else
        TriggerNote(ch, cell.note, cell.effect, cell.param);
    if (instrument != 0) {
        ResetVolumes(ch);
        if (cell.note != tracker::kNoteOff)
            TriggerInstrument(ch);
    }
    TickZeroEffects(ch);
}

// Starts a note (0: the last one again) on the channel's instrument, with the sample its note
// map names: pitch, the sample's volume and panning to come back to, the start offset.
void Player::TriggerNote(Channel& ch, std::uint8_t note, std::uint8_t effect, std::uint8_t param)
{
    if (note == tracker::kNoteOff) {
        KeyOff(ch);
        return;
    }
    if (note == tracker::kNoNote) {
        note = ch.note;
        if (note == tracker::kNoNote)
            return;
    }
    ch.note = note;
    const std::uint32_t number = ch.instrumentNumber;
    ch.instrument = number >= 1 && number <= m_song->instruments.size() ? &m_song->instruments[number - 1] : nullptr;
    ch.sampleNumber = ch.instrument != nullptr ? ch.instrument->noteSample[note - 1] : 0;
    ch.sample = ch.sampleNumber != 0 ? &m_song->samples[ch.sampleNumber - 1] : nullptr;
    // A note map's entry past the instrument's samples plays FastTracker 2's empty sample:
    // nothing, at volume 0, from the middle.
    ch.relativeNote = ch.sample != nullptr ? ch.sample->relativeNote : 0;
    ch.sampleVolume = ch.sample != nullptr ? ch.sample->volume : 0;
    ch.samplePan = ch.sample != nullptr ? ch.sample->pan : 128;
    if (effect == kExtended && (param >> 4) == kFinetune)
        ch.finetune = std::int8_t(Nibble(param) * 16 - 128);
    else
        ch.finetune = ch.sample != nullptr ? ch.sample->finetune : 0;

    const std::int32_t played = std::int32_t(note) - 1 + ch.relativeNote;
    if (played >= 0 && played < std::int32_t(kNotes)) {
        const std::uint32_t index = std::uint32_t(played) * kNoteSteps + FinetuneStep(ch.finetune);
        ch.realPeriod = ch.outPeriod = NotePeriod(m_linear, index);
    }
    ch.startVoice = true;
    if (effect == kSampleOffset) {
        if (param != 0)
            ch.offsetMemory = param;
        ch.startOffset = std::uint32_t(ch.offsetMemory) * 256;
    } else {
        ch.startOffset = 0;
    }
}

// The envelopes, fadeout and auto-vibrato start over, with vibrato's and tremolo's phases
// unless their waveforms say to keep them.
void Player::TriggerInstrument(Channel& ch) const
{
    if ((ch.waveControl & 0x04) == 0)
        ch.vibratoPosition = 0;
    if ((ch.waveControl & 0x40) == 0)
        ch.tremoloPosition = 0;
    ch.retrigCount = 0;
    ch.tremorPosition = 0;
    ch.keyHeld = true;
    const tracker::Instrument* ins = ch.instrument;
    if (ins == nullptr) {
        ch.fadeoutSpeed = 0;
        ch.fadeoutLevel = 32768;
        return;
    }
    // The counter goes round to the first point's tick on the tick's envelope step.
    if (ins->volumeEnvelope.enabled)
        ch.volumeEnvelope = {0xFFFF, 0, ch.volumeEnvelope.value, ch.volumeEnvelope.step};
    if (ins->panEnvelope.enabled)
        ch.panEnvelope = {0xFFFF, 0, ch.panEnvelope.value, ch.panEnvelope.step};
    ch.fadeoutSpeed = ins->fadeout;
    ch.fadeoutLevel = 32768;
    if (ins->vibratoDepth > 0) {
        ch.autoVibratoPosition = 0;
        if (ins->vibratoSweep > 0) {
            ch.autoVibratoDepth = 0;
            ch.autoVibratoSweep = std::uint16_t((ins->vibratoDepth << 8) / ins->vibratoSweep);
        } else {
            ch.autoVibratoDepth = std::uint16_t(ins->vibratoDepth << 8);
            ch.autoVibratoSweep = 0;
        }
    }
}

void Player::ResetVolumes(Channel& ch)
{
    ch.realVolume = ch.outVolume = ch.sampleVolume;
    ch.outPan = ch.samplePan;
}

// A tone portamento's goal is the cell's note at the pitch of the sample already playing: its
// relative note and finetune, not the new instrument's.
void Player::PreparePortamento(Channel& ch, const tracker::Cell& cell)
{
    if (cell.note == tracker::kNoteOff) {
        KeyOff(ch);
    } else if (tracker::IsPlayableNote(cell.note)) {
        const std::int32_t played = std::int32_t(cell.note) - 1 + ch.relativeNote;
        if (played >= 0 && played < std::int32_t(kNotes)) {
            ch.wantPeriod = NotePeriod(m_linear, std::uint32_t(played) * kNoteSteps + FinetuneStep(ch.finetune));
            if (ch.wantPeriod == ch.realPeriod)
                ch.portaDirection = Channel::Porta::kNone;
            else if (ch.wantPeriod > ch.realPeriod)
                ch.portaDirection = Channel::Porta::kDown;
            else
                ch.portaDirection = Channel::Porta::kUp;
        }
    }
    if (cell.instrument != 0 && cell.instrument <= kMaxInstruments) {
        ResetVolumes(ch);
        if (cell.note != tracker::kNoteOff)
            TriggerInstrument(ch);
    }
}

// The key is let go: sustain points no longer hold and fadeout begins. Without a volume
// envelope the note is silent at once.
void Player::KeyOff(Channel& ch) const
{
    ch.keyHeld = false;
    const tracker::Instrument* ins = ch.instrument;
    if (ins == nullptr) {
        ch.realVolume = ch.outVolume = 0;
        return;
    }
    // FastTracker 2 tests the panning envelope's flag the wrong way round here: an envelope
    // switched off has its counter pulled back.
    const auto pullBack = [](EnvelopeWalk& walk, const tracker::Envelope& env) {
        if (env.points.empty())
            return;
        const std::uint16_t tick = env.points[std::min<std::size_t>(walk.point, env.points.size() - 1)].tick;
        if (walk.counter >= tick)
            walk.counter = std::uint16_t(tick - 1);
    };
    if (!ins->panEnvelope.enabled)
        pullBack(ch.panEnvelope, ins->panEnvelope);
    if (ins->volumeEnvelope.enabled)
        pullBack(ch.volumeEnvelope, ins->volumeEnvelope);
    else
        ch.realVolume = ch.outVolume = 0;
}

void Player::TickZeroEffects(Channel& ch)
{
    // The volume column first.
    const std::uint8_t column = ch.volumeColumn;
    const std::uint8_t value = Nibble(column);
    if (column >= 0x10 && column <= 0x50) {
        ch.realVolume = ch.outVolume = column - 0x10;
    } else {
        switch (column >> 4) {
        case kVolFineDown:
            ch.realVolume = ch.outVolume = std::max(ch.realVolume - value, 0);
            break;
        case kVolFineUp:
            ch.realVolume = ch.outVolume = std::min(ch.realVolume + value, 64);
            break;
        case kVolVibratoSpeed:
            if (value != 0)
                ch.vibratoSpeed = std::uint8_t(value << 2);
            break;
        case kVolSetPan:
            ch.outPan = value << 4;
            break;
        default:
            break;
        }
    }

    const std::uint8_t param = ch.param;
    switch (ch.effect) {
    case kSetPan:
        ch.outPan = param;
        break;
    case kPositionJump:
        m_jumpOrder = param;
        m_breakRow = 0;
        m_jumpFlag = true;
        break;
    case kSetVolume:
        ch.realVolume = ch.outVolume = std::min<std::int32_t>(param, 64);
        break;
    case kPatternBreak: {
        const std::uint32_t row = (param >> 4) * 10 + Nibble(param);
        m_breakRow = row <= 63 ? row : 0;
        m_jumpFlag = true;
        break;
    }
    case kExtended:
        ExtendedTickZero(ch);
        break;
    case kSetSpeed:
        if (param >= 32) {
            m_tempo = param;
        } else {
            m_speed = m_timer = param;
        }
        break;
    case kSetGlobalVolume:
        m_globalVolume = std::min<std::int32_t>(param, 64);
        break;
    case kSetEnvelopePosition:
        SetEnvelopePosition(ch);
        break;
    case kExtraFinePorta:
        if ((param >> 4) == 1) {
            if (Nibble(param) != 0)
                ch.extraFineUpSpeed = Nibble(param);
            ch.realPeriod = std::uint16_t(std::max<std::int32_t>(ch.realPeriod - ch.extraFineUpSpeed, 1));
            ch.outPeriod = ch.realPeriod;
        } else if ((param >> 4) == 2) {
            if (Nibble(param) != 0)
                ch.extraFineDownSpeed = Nibble(param);
            ch.realPeriod = std::uint16_t(std::min<std::int32_t>(ch.realPeriod + ch.extraFineDownSpeed, 31999));
            ch.outPeriod = ch.realPeriod;
        }
        break;
    default:
        break;
    }
}

void Player::ExtendedTickZero(Channel& ch)
{
    const std::uint8_t value = Nibble(ch.param);
    switch (ch.param >> 4) {
    case kFinePortaUp:
        if (value != 0)
            ch.finePortaUpSpeed = std::uint8_t(value << 2);
        ch.realPeriod = std::uint16_t(std::max<std::int32_t>(ch.realPeriod - ch.finePortaUpSpeed, 1));
        ch.outPeriod = ch.realPeriod;
        break;
    case kFinePortaDown:
        if (value != 0)
            ch.finePortaDownSpeed = std::uint8_t(value << 2);
        ch.realPeriod = std::uint16_t(std::min<std::int32_t>(ch.realPeriod + ch.finePortaDownSpeed, 31999));
        ch.outPeriod = ch.realPeriod;
        break;
    case kGlissando:
        ch.glissando = value != 0;
        break;
    case kVibratoWave:
        ch.waveControl = std::uint8_t((ch.waveControl & 0xF0) | value);
        break;
    case kPatternLoop:
        if (value == 0) {
            ch.loopRow = std::uint8_t(m_row);
        } else if (ch.loopCount == 0) {
            ch.loopCount = value;
            m_breakRow = ch.loopRow;
            m_breakFlag = true;
        } else if (--ch.loopCount != 0) {
            m_breakRow = ch.loopRow;
            m_breakFlag = true;
        }
        break;
    case kTremoloWave:
        ch.waveControl = std::uint8_t((value << 4) | (ch.waveControl & 0x0F));
        break;
    case kFineVolumeUp:
        if (value != 0)
            ch.fineVolumeUpSpeed = value;
        ch.realVolume = ch.outVolume = std::min(ch.realVolume + ch.fineVolumeUpSpeed, 64);
        break;
    case kFineVolumeDown:
        if (value != 0)
            ch.fineVolumeDownSpeed = value;
        ch.realVolume = ch.outVolume = std::max(ch.realVolume - ch.fineVolumeDownSpeed, 0);
        break;
    case kNoteCut:
        if (value == 0)
            ch.realVolume = ch.outVolume = 0;
        break;
    case kPatternDelay:
        // The last EEx of a row counts, and none while a delayed row repeats.
        if (m_delayRepeats == 0)
            m_delay = std::uint32_t(value) + 1;
        break;
    default:
        break;
    }
}

// Lxx: both envelopes jump to the tick named, with their values there. The panning envelope
// follows only when the volume envelope has a sustain point: FastTracker 2 tests that flag
// for it.
void Player::SetEnvelopePosition(Channel& ch) const
{
    const tracker::Instrument* ins = ch.instrument;
    if (ins == nullptr)
        return;
    const auto jump = [&](EnvelopeWalk& walk, const tracker::Envelope& env, std::int32_t offset) {
        if (!env.enabled || env.points.empty())
            return;
        const std::uint16_t target = ch.param;
        const std::size_t count = env.points.size();
        std::size_t next = 0;
        while (next < count && env.points[next].tick <= target)
            ++next;
        // The walk steps the counter on before it looks, so it stands one tick short.
        walk.counter = std::uint16_t(target - 1);
        if (next == 0 || next == count) {
            const std::size_t at = next == 0 ? 0 : count - 1;
            walk.point = std::uint8_t(at);
            walk.value = (env.points[at].value + offset) << 8;
            walk.step = 0;
            return;
        }
        const tracker::EnvelopePoint& a = env.points[next - 1];
        const tracker::EnvelopePoint& b = env.points[next];
        walk.point = std::uint8_t(next);
        walk.step = b.tick > a.tick ? (((b.value - a.value) << 8) / (b.tick - a.tick)) : 0;
        walk.value = ((a.value + offset) << 8) + walk.step * (std::int32_t(target) - a.tick - 1);
    };
    jump(ch.volumeEnvelope, ins->volumeEnvelope, 0);
    if (ins->volumeEnvelope.sustain)
        jump(ch.panEnvelope, ins->panEnvelope, 32);
}

}  // namespace ft2
