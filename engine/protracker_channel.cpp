// ProTracker mode: one channel's notes, sample numbers and effects, and the sound chip's
// registers they write.
#include "protracker_sequencer.h"
#include "protracker_tables.h"

using namespace modformat;
using namespace protracker;

namespace {

// ProTracker's note lookups compare a period with the entries of a finetune's row from the first
// on and take the first that the period reaches (is at or above). The row's 0 after B-3 ends
// every lookup there at the latest: a period below the row's B-3 finds that 0.
std::uint32_t FirstReached(std::int32_t period, std::uint32_t row)
{
    std::uint32_t i = 0;
    while (i < kNotes && period < kPeriods[row + i])
        ++i;
    return i;
}

std::uint32_t FinetuneRow(std::uint32_t finetune) { return (finetune & 15u) * kRowEntries; }

// The wave at a position: a sine, a ramp, or a square (waveforms 2 and 3 alike), 0..255, for
// the half of the cycle the position's bit 7 tells. The ramp's half is read from the vibrato's
// position even for tremolo: ProTracker's tremolo does so.
std::uint32_t WaveAt(std::uint8_t waveform, std::uint8_t position, std::uint8_t rampPosition)
{
    const std::uint32_t index = (position >> 2) & 31;
    switch (waveform & 3) {
    case 0:
        return kVibratoSine[index];
    case 1:
        return (rampPosition & 0x80) != 0 ? 255 - index * 8 : index * 8;
    default:
        return 255;
    }
}

bool IsExtended(const ProTrackerChannel& ch, std::uint8_t command)
{
    return ch.nCommand == kExtended && (ch.nParam >> 4) == command;
}

}  // namespace

// ---- A channel on the row's first tick ---------------------------------------------------------

void ProTrackerSequencer::ReadRowSound()
{
    for (std::uint32_t c = 0; c < m_song.m_nChannels; ++c)
        PlayVoice(m_pt.channels[c], m_song.CellAt(m_play.m_nPattern, m_play.m_nRow, c));
    // ProTracker sets every channel's loop registers once the row's notes have started: a
    // sample number given without a note thereby hands the playing note over to the new
    // sample's loop when the playing part ends.
    for (std::uint32_t c = 0; c < m_song.m_nChannels; ++c)
        LoadLoopRegisters(m_pt.channels[c]);
}

void ProTrackerSequencer::PlayVoice(ProTrackerChannel& ch, const std::uint8_t* bytes)
{
    // After a cell that held nothing at all the chip gets the channel's period back, undoing
    // what an arpeggio or vibrato two rows up left there.
    if (ch.nNote == 0 && ch.nCellSample == 0 && ch.nCommand == 0 && ch.nParam == 0)
        ch.nChipPeriod = static_cast<std::uint16_t>(ch.nPeriod);
    const Cell cell = DecodeCell(bytes);
    ch.nNote = cell.period;
    ch.nCellSample = cell.sample;
    ch.nCommand = cell.effect;
    ch.nParam = cell.param;

    // A sample number takes the sample and its volume at once, with or without a note; the
    // note playing goes on. A looping sample's note plays up to the loop's end, not the
    // sample's.
    if (cell.sample != 0) {
        const ProTrackerSample& s = m_pSamples->Sample(cell.sample);
        ch.nSample = cell.sample;
        ch.nStartByte = s.nStart;
        ch.nFinetune = s.nFinetune;
        ch.nVolume = s.nVolume;
        if (s.nRepeatWords != 0) {
            ch.nRepeatByte = s.nStart + s.nRepeatWords * 2;
            ch.nLengthWords = s.nRepeatWords + s.nReplenWords;
        } else {
            ch.nRepeatByte = s.nStart;
            ch.nLengthWords = s.nLengthWords;
        }
        ch.nReplenWords = s.nReplenWords;
        // ProTracker's replayer clears the first word of every sample as it sets a song up, and
        // a sample without a loop idles on that word once it has played: in silence. Our reading
        // keeps the sample's own first bytes where it plays them and idles on the block's silence.
        if (s.nReplenWords <= 1)
            ch.nRepeatByte = ProTrackerSamples::kSilence;
        ch.nWaveByte = ch.nRepeatByte;
        ch.nChipVolume = ch.nVolume;
    }

    if (cell.period == 0) {
        TickZeroEffects(ch);
    } else if (IsExtended(ch, kSetFinetune)) {
        ch.nFinetune = ch.nParam & 15;
        SetPeriod(ch);
    } else if (ch.nCommand == kTonePorta || ch.nCommand == kTonePortaVolSlide) {
        SetTonePorta(ch);
        TickZeroEffects(ch);
    } else if (ch.nCommand == kSampleOffset) {
        // ProTracker applies the offset before starting the note and, through SetPeriod, once
        // more after it: the start moves twice, which a later note without a sample number hears.
        TickZeroEffects(ch);
        SetPeriod(ch);
    } else {
        SetPeriod(ch);
    }
}

// A note's period: its place in the finetune-0 row of the table, taken from the row of the
// channel's finetune. A note outside the table goes through the same lookup in a file of four
// channels, as ProTracker plays it: above C-1 it becomes the finetune's C-1, below B-3 it finds
// the row's closing 0 and plays period 0, silence. Our reading for files of other
// channel counts, which ProTracker never played and whose trackers have those octaves: such a
// note plays at its own period. EDx keeps the note for its tick; any other effect starts it now, and
// EDx's note takes the channel's period all the same.
void ProTrackerSequencer::SetPeriod(ProTrackerChannel& ch)
{
    const bool inTable = ch.nNote <= kPeriods[0] && ch.nNote >= kPeriods[kNotes - 1];
    const bool lookedUp = inTable || m_song.m_nChannels == kProTrackerChannels;
    ch.nPeriod = lookedUp ? kPeriods[FinetuneRow(ch.nFinetune) + FirstReached(ch.nNote, 0)] : ch.nNote;
    if (!IsExtended(ch, kNoteDelay)) {
        // The waveform's bit 2 (E4x, E7x with 4 added) keeps the position at a new note.
        if ((ch.nWaveControl & 0x04) == 0)
            ch.nVibratoPos = 0;
        if ((ch.nWaveControl & 0x40) == 0)
            ch.nTremoloPos = 0;
        Trigger(ch);
    }
    TickZeroEffects(ch);
}

// 3xx and 5xy with a note: the note is not started but becomes the target, in the channel's
// finetune (a negative finetune aims one entry lower in the table, as ProTracker does). A target
// below the row's B-3 is its closing 0, which is no target: the slide stays put; with a negative
// finetune the entry before, B-3, is the target.
void ProTrackerSequencer::SetTonePorta(ProTrackerChannel& ch)
{
    const std::uint32_t row = FinetuneRow(ch.nFinetune);
    std::uint32_t i = FirstReached(ch.nNote, row);
    if ((ch.nFinetune & 8) != 0 && i > 0)
        i -= 1;
    ch.nWantedPeriod = kPeriods[row + i];
    ch.bTonePortUp = false;
    if (ch.nWantedPeriod == ch.nPeriod)
        ch.nWantedPeriod = 0;
    else if (ch.nWantedPeriod < ch.nPeriod)
        ch.bTonePortUp = true;
}

// Tick 0's effects. Those that move the flow (Bxx, Dxx, Fxx, E6x, EEx) are ReadRowFlow's. After
// any effect but 9xx, Bxx, Dxx, Exy, Fxx and Cxx the chip gets the channel's own period back;
// after those it keeps what it had, a vibrato's or arpeggio's last period included.
void ProTrackerSequencer::TickZeroEffects(ProTrackerChannel& ch)
{
    UpdateFunk(ch);
    switch (ch.nCommand) {
    case kSampleOffset: {
        // 900 takes the last offset again. ProTracker compares the offset with the length as
        // signed words, so on a sample longer than 32767 words every offset counts as past its
        // end. Past the end, the note plays one word and then its loop.
        if (ch.nParam != 0)
            ch.nSampleOffset = ch.nParam;
        const std::uint32_t offset = std::uint32_t(ch.nSampleOffset) << 7;
        if (std::int16_t(offset) >= std::int16_t(ch.nLengthWords)) {
            ch.nLengthWords = 1;
        } else {
            ch.nLengthWords -= offset;
            ch.nStartByte += offset * 2;
        }
        break;
    }
    case kPositionJump:
    case kPatternBreak:
    case kSpeedTempo:
        break;
    case kExtended:
        ExtendedEffects(ch);
        break;
    case kSetVolume:
        ch.nVolume = ch.nParam > 64 ? 64 : ch.nParam;
        break;
    default:
        ch.nChipPeriod = static_cast<std::uint16_t>(ch.nPeriod);
        break;
    }
    ch.nChipVolume = ch.nVolume;
}

// ---- A channel on the ticks between rows -------------------------------------------------------

// The effects between rows, also on the first tick of a delayed row's repeats. After any effect
// but arpeggio, the slides, vibrato and Exy, the chip gets the channel's own period back. Our
// reading: the chip's volume is the channel's after every tick but tremolo's.
void ProTrackerSequencer::TickEffects(ProTrackerChannel& ch)
{
    UpdateFunk(ch);
    bool tremolo = false;
    if (ch.nCommand == 0 && ch.nParam == 0) {
        ch.nChipPeriod = static_cast<std::uint16_t>(ch.nPeriod);
    } else {
        switch (ch.nCommand) {
        case kArpeggio:
            Arpeggio(ch);
            break;
        case kPortaUp:
            PortaUp(ch, ch.nParam);
            break;
        case kPortaDown:
            PortaDown(ch, ch.nParam);
            break;
        case kTonePorta:
            // A speed is taken into the memory and cleared from the cell: the ticks after go on
            // from the memory.
            if (ch.nParam != 0) {
                ch.nTonePortSpeed = ch.nParam;
                ch.nParam = 0;
            }
            TonePortamento(ch);
            break;
        case kVibrato:
            // Speed and depth are remembered apart: a 0 keeps the one before.
            if ((ch.nParam & 0x0F) != 0)
                ch.nVibratoCommand = static_cast<std::uint8_t>((ch.nVibratoCommand & 0xF0) | (ch.nParam & 0x0F));
            if ((ch.nParam & 0xF0) != 0)
                ch.nVibratoCommand = static_cast<std::uint8_t>((ch.nVibratoCommand & 0x0F) | (ch.nParam & 0xF0));
            Vibrato(ch);
            break;
        case kTonePortaVolSlide:
            TonePortamento(ch);
            VolumeSlide(ch, ch.nParam);
            break;
        case kVibratoVolSlide:
            Vibrato(ch);
            VolumeSlide(ch, ch.nParam);
            break;
        case kExtended:
            ExtendedEffects(ch);
            break;
        default:
            ch.nChipPeriod = static_cast<std::uint16_t>(ch.nPeriod);
            if (ch.nCommand == kTremolo) {
                if ((ch.nParam & 0x0F) != 0)
                    ch.nTremoloCommand = static_cast<std::uint8_t>((ch.nTremoloCommand & 0xF0) | (ch.nParam & 0x0F));
                if ((ch.nParam & 0xF0) != 0)
                    ch.nTremoloCommand = static_cast<std::uint8_t>((ch.nTremoloCommand & 0x0F) | (ch.nParam & 0xF0));
                Tremolo(ch);
                tremolo = true;
            } else if (ch.nCommand == kVolumeSlide) {
                VolumeSlide(ch, ch.nParam);
            }
            break;
        }
    }
    if (!tremolo)
        ch.nChipVolume = ch.nVolume;
}

// The E commands that act on a channel, on any tick; each tests the tick it acts on.
void ProTrackerSequencer::ExtendedEffects(ProTrackerChannel& ch)
{
    const std::uint32_t x = ch.nParam >> 4, y = ch.nParam & 15;
    const std::uint32_t counter = m_pt.nCounter;
    switch (x) {
    case kFinePortaUp:
        if (counter == 0)
            PortaUp(ch, y);
        break;
    case kFinePortaDown:
        if (counter == 0)
            PortaDown(ch, y);
        break;
    case kGlissando:
        ch.nGlissFunk = static_cast<std::uint8_t>((ch.nGlissFunk & 0xF0) | y);
        break;
    case kVibratoWave:
        ch.nWaveControl = static_cast<std::uint8_t>((ch.nWaveControl & 0xF0) | y);
        break;
    case kSetFinetune:
        ch.nFinetune = static_cast<std::uint8_t>(y);
        break;
    case kTremoloWave:
        ch.nWaveControl = static_cast<std::uint8_t>((ch.nWaveControl & 0x0F) | (y << 4));
        break;
    case kRetrigger:
        // Every y ticks from tick 0; on tick 0 only when the row's note has not just started.
        if (y != 0 && !(counter == 0 && ch.nNote != 0) && counter % y == 0)
            Trigger(ch);
        break;
    case kFineVolumeUp:
        if (counter == 0)
            ch.nVolume = static_cast<std::uint8_t>(ch.nVolume + y > 64 ? 64 : ch.nVolume + y);
        break;
    case kFineVolumeDown:
        if (counter == 0)
            ch.nVolume = static_cast<std::uint8_t>(ch.nVolume < y ? 0 : ch.nVolume - y);
        break;
    case kNoteCut:
        if (counter == y)
            ch.nVolume = 0;
        break;
    case kNoteDelay:
        // The delayed note starts with the sample the channel holds by then; without a note
        // nothing starts.
        if (counter == y && ch.nNote != 0)
            Trigger(ch);
        break;
    case kFunkRepeat:
        if (counter == 0) {
            ch.nGlissFunk = static_cast<std::uint8_t>((ch.nGlissFunk & 0x0F) | (y << 4));
            if (y != 0)
                UpdateFunk(ch);
        }
        break;
    // E0x, E6x and EEx are the song's (ReadRowFlow). E8x: ProTracker 2.3 runs a filter over the
    // sample data with it; our reading leaves the sample alone, as most players do.
    default:
        break;
    }
}

// ---- The effects themselves ----------------------------------------------------------------------

// The period is ProTracker's 16-bit word, of which the chip gets the low 12 bits; the clamp at
// B-3 tests those bits alone. A slide past 0 thus wraps to a very low note, and a row after it
// that gives the chip the channel's period gives it the whole wrapped word.
void ProTrackerSequencer::PortaUp(ProTrackerChannel& ch, std::uint32_t amount)
{
    constexpr std::int32_t kChipBits = 0x0FFF;
    ch.nPeriod = (ch.nPeriod - std::int32_t(amount)) & 0xFFFF;
    if ((ch.nPeriod & kChipBits) < kMinPeriod)
        ch.nPeriod = (ch.nPeriod & ~kChipBits) | kMinPeriod;
    ch.nChipPeriod = static_cast<std::uint16_t>(ch.nPeriod & kChipBits);
}

void ProTrackerSequencer::PortaDown(ProTrackerChannel& ch, std::uint32_t amount)
{
    ch.nPeriod += std::int32_t(amount);
    if (ch.nPeriod > kMaxPeriod)
        ch.nPeriod = kMaxPeriod;
    ch.nChipPeriod = static_cast<std::uint16_t>(ch.nPeriod);
}

// Towards the target by the remembered speed, stopping on it. With glissando (E31) the chip
// gets the period rounded to the first semitone of the table at or below it (the row's closing 0
// below B-3), the slide itself going on unrounded.
void ProTrackerSequencer::TonePortamento(ProTrackerChannel& ch)
{
    if (ch.nWantedPeriod == 0)
        return;
    if (ch.bTonePortUp) {
        ch.nPeriod -= ch.nTonePortSpeed;
        if (ch.nPeriod <= ch.nWantedPeriod) {
            ch.nPeriod = ch.nWantedPeriod;
            ch.nWantedPeriod = 0;
        }
    } else {
        ch.nPeriod += ch.nTonePortSpeed;
        if (ch.nPeriod >= ch.nWantedPeriod) {
            ch.nPeriod = ch.nWantedPeriod;
            ch.nWantedPeriod = 0;
        }
    }
    if ((ch.nGlissFunk & 0x0F) != 0) {
        const std::uint32_t row = FinetuneRow(ch.nFinetune);
        ch.nChipPeriod = static_cast<std::uint16_t>(kPeriods[row + FirstReached(ch.nPeriod, row)]);
    } else {
        ch.nChipPeriod = static_cast<std::uint16_t>(ch.nPeriod);
    }
}

void ProTrackerSequencer::Vibrato(ProTrackerChannel& ch)
{
    const std::uint32_t depth = ch.nVibratoCommand & 15;
    const std::int32_t delta = std::int32_t((WaveAt(ch.nWaveControl, ch.nVibratoPos, ch.nVibratoPos) * depth) >> 7);
    const std::int32_t period = (ch.nVibratoPos & 0x80) != 0 ? ch.nPeriod - delta : ch.nPeriod + delta;
    ch.nChipPeriod = static_cast<std::uint16_t>(period);
    ch.nVibratoPos = static_cast<std::uint8_t>(ch.nVibratoPos + ((ch.nVibratoCommand >> 2) & 0x3C));
}

void ProTrackerSequencer::Tremolo(ProTrackerChannel& ch)
{
    const std::uint32_t depth = ch.nTremoloCommand & 15;
    const std::int32_t delta =
        std::int32_t((WaveAt(ch.nWaveControl >> 4, ch.nTremoloPos, ch.nVibratoPos) * depth) >> 6);
    std::int32_t volume = (ch.nTremoloPos & 0x80) != 0 ? ch.nVolume - delta : ch.nVolume + delta;
    volume = volume < 0 ? 0 : volume > 64 ? 64 : volume;
    ch.nChipVolume = static_cast<std::uint8_t>(volume);
    ch.nTremoloPos = static_cast<std::uint8_t>(ch.nTremoloPos + ((ch.nTremoloCommand >> 2) & 0x3C));
}

// By the tick counter modulo 3: the note, x semitones up, y semitones up, in the channel's
// finetune. The semitones are counted from the first of the row's notes the period reaches: one
// past B-3 is the row's closing 0, silence, and further on the next finetune's row, as in
// ProTracker. The search looks at the notes alone: a period below the row's B-3, or none, writes
// nothing, and the chip keeps what it has.
void ProTrackerSequencer::Arpeggio(ProTrackerChannel& ch)
{
    const std::uint32_t step = m_pt.nCounter % 3;
    if (step == 0) {
        ch.nChipPeriod = static_cast<std::uint16_t>(ch.nPeriod);
        return;
    }
    const std::uint32_t semitones = step == 1 ? ch.nParam >> 4 : ch.nParam & 15;
    const std::uint32_t row = FinetuneRow(ch.nFinetune);
    const std::uint32_t i = FirstReached(ch.nPeriod, row);
    if (i < kNotes)
        ch.nChipPeriod = static_cast<std::uint16_t>(kPeriods[row + i + semitones]);
}

// Up by x, or else down by y, within 0..64.
void ProTrackerSequencer::VolumeSlide(ProTrackerChannel& ch, std::uint32_t param)
{
    const std::int32_t up = std::int32_t(param >> 4), down = std::int32_t(param & 15);
    std::int32_t volume = up != 0 ? ch.nVolume + up : ch.nVolume - down;
    ch.nVolume = static_cast<std::uint8_t>(volume < 0 ? 0 : volume > 64 ? 64 : volume);
}

// EFx: every so many ticks, by x, the next byte of the sample's loop is inverted, in the
// sample itself, as ProTracker does; the loop wraps.
void ProTrackerSequencer::UpdateFunk(ProTrackerChannel& ch)
{
    const std::uint32_t speed = ch.nGlissFunk >> 4;
    if (speed == 0 || m_pSamples == nullptr)
        return;
    ch.nFunkOffset = static_cast<std::uint8_t>(ch.nFunkOffset + kFunkSpeeds[speed]);
    if ((ch.nFunkOffset & 0x80) == 0)
        return;
    ch.nFunkOffset = 0;
    const std::uint32_t end = ch.nRepeatByte + ch.nReplenWords * 2;
    ch.nWaveByte += 1;
    if (ch.nWaveByte >= end)
        ch.nWaveByte = ch.nRepeatByte;
    // The shared silence is no sample's: an idle note has nothing to invert.
    if (ch.nWaveByte >= ProTrackerSamples::kSilenceBytes && ch.nWaveByte < m_pSamples->Bytes()) {
        std::int8_t& point = m_pSamples->Data()[ch.nWaveByte];
        point = static_cast<std::int8_t>(-1 - point);
    }
}

// ---- The voice ---------------------------------------------------------------------------------

// Starts the chip on the channel's sample from its start: the note, a retrigger, a delayed note.
void ProTrackerSequencer::Trigger(ProTrackerChannel& ch)
{
    ch.nPlaying = ch.nSample;
    ch.nChipPeriod = static_cast<std::uint16_t>(ch.nPeriod);
    ch.bParked = false;
    ch.pSample = m_pSamples->Data();
    // The mixer reads one point past the one it plays: the block's last byte is never played.
    const std::uint32_t limit = m_pSamples->Bytes() - 1;
    const std::uint32_t start = ch.nStartByte, end = ch.nStartByte + ch.nLengthWords * 2;
    // Our reading of a sample of length 0, which the chip would take as 65536 words of whatever
    // memory: silence.
    if (ch.nLengthWords == 0 || start >= limit) {
        ch.nPos = 0;
        ch.nEnd = 0;
    } else {
        ch.nPos = start << 10;
        ch.nEnd = (end < limit ? end : limit) << 10;
    }
    LoadLoopRegisters(ch);
}

void ProTrackerSequencer::LoadLoopRegisters(ProTrackerChannel& ch)
{
    if (m_pSamples == nullptr)
        return;
    const std::uint32_t limit = m_pSamples->Bytes() - 1;
    std::uint32_t start = ch.nRepeatByte;
    std::uint32_t end = start + (ch.nReplenWords == 0 ? 1 : ch.nReplenWords) * 2;
    if (end > limit)
        end = limit;
    if (start >= end) {
        start = ProTrackerSamples::kSilence;
        end = start + 2;
    }
    const std::uint32_t loopStart = start << 10, loopEnd = end << 10;
    if (ch.bParked && (loopStart != ch.nLoopStart || loopEnd != ch.nLoopEnd)) {
        // A parked voice stood in its loop: it goes on in the new one.
        ch.bParked = false;
        ch.nPos = loopStart;
        ch.nEnd = loopEnd;
    }
    ch.nLoopStart = loopStart;
    ch.nLoopEnd = loopEnd;
    ch.pSample = m_pSamples->Data();
}

// The chip's registers into what the mixer reads. A voice that has come round to a short loop of
// zeros (a one-shot sample's idle word, mostly) and has mixed a zero last plays nothing but
// zeros until the chip is told otherwise: it stands still instead, so the mixer passes it over.
void ProTrackerSequencer::UpdateVoice(ProTrackerChannel& ch) const
{
    constexpr std::uint32_t kShortLoop = 64;  // bytes worth checking for zeros every tick
    const std::uint64_t period = ch.nChipPeriod;
    ch.nStep = period != 0 ? static_cast<std::uint32_t>(std::uint64_t(kPaulaClock) * 1024 / (period * m_nRate)) : 0;
    ch.nMixVolume = static_cast<std::int16_t>(ch.nChipVolume * 4);
    if (ch.bParked || ch.nEnd == 0 || ch.nEnd != ch.nLoopEnd || ch.nPos < ch.nLoopStart || ch.nLastOut != 0)
        return;
    const std::uint32_t first = ch.nLoopStart >> 10, last = ch.nLoopEnd >> 10;
    if (last - first > kShortLoop)
        return;
    for (std::uint32_t i = first; i <= last; ++i) {
        if (ch.pSample[i] != 0)
            return;
    }
    ch.bParked = true;
    ch.nEnd = 0;
}
