// The cells and effects of Scream Tracker 3.21, channel by channel. Where its documentation is
// silent the reading taken is written where the rule lives.
#include <algorithm>

#include "format/s3m/s3m_format.h"
#include "st3_player.h"

namespace st3 {

namespace {

using namespace s3mformat;

// Effects whose parameter 00 means "the last one": Scream Tracker keeps one byte per channel for
// all of them. Tone porta and vibrato keep their own.
bool UsesSharedMemory(std::uint8_t effect)
{
    switch (effect) {
    case kVolumeSlide:
    case kPortaDown:
    case kPortaUp:
    case kTremor:
    case kArpeggio:
    case kVibratoVolume:
    case kPortaVolume:
    case kOffset:
    case kRetrigger:
    case kTremolo:
    case kSpecial:
        return true;
    default:
        return false;
    }
}

// Vibrato's depth in period units per wave step: H's 1/32, U's four times finer.
constexpr std::int32_t kVibratoDivisor = 32;
constexpr std::int32_t kFineVibratoDivisor = 128;

std::int32_t ClampVolume(std::int32_t volume)
{
    return std::clamp(volume, 0, 64);
}

} // namespace

// The ticks since the channel's note started or Qxy last retriggered it.
void Player::CountTick(Channel& ch)
{
    if (ch.retrigCount < 255)
        ++ch.retrigCount;
}

std::int32_t Player::Clamp(std::int32_t period) const
{
    if (m_song->Has(tracker::kFlagAmigaLimits))
        return std::clamp(period, kAmigaMinPeriod, kAmigaMaxPeriod);
    return std::clamp(period, kMinPeriod, kMaxPeriod);
}

void Player::StartCell(Channel& ch, const tracker::Cell& cell)
{
    ch.effect = cell.effect;
    std::uint8_t param = cell.param;
    if (ch.effect == kTonePorta && param) {
        ch.portaSpeed = param;
    } else if (ch.effect == kVibrato || ch.effect == kFineVibrato) {
        // Speed and depth are remembered apart: H40 keeps the last depth.
        if (param >> 4)
            ch.vibratoSpeed = param >> 4;
        if (param & 15)
            ch.vibratoDepth = param & 15;
    } else if (ch.effect == kVibratoVolume || ch.effect == kPortaVolume || UsesSharedMemory(ch.effect)) {
        if (param)
            ch.memory = param;
        else
            param = ch.memory;
    }
    ch.param = param;
    ch.cutTick = 0;
    ch.delayTick = 0;
    CountTick(ch);
    // SDx holds the whole cell, note, instrument and volume, until its tick; at or past the
    // row's last tick it never plays (SD0 plays at once).
    if (ch.effect == kSpecial && (param >> 4) == kSpecialNoteDelay && (param & 15)) {
        ch.delayed = cell;
        ch.delayTick = param & 15;
        ch.outPeriod = ch.period;
        ch.outVolume = ch.volume;
        return;
    }
    PlayCell(ch, cell);
    RowEffect(ch);
}

void Player::PlayCell(Channel& ch, const tracker::Cell& cell)
{
    const bool porta = ch.effect == kTonePorta || ch.effect == kPortaVolume;
    const std::vector<tracker::Sample>& samples = m_song->samples;
    if (cell.instrument && cell.instrument <= samples.size()) {
        // An instrument sets its volume at once; the sample it names plays from the next note,
        // what sounds now goes on.
        ch.instrument = cell.instrument;
        ch.volume = samples[cell.instrument - 1].volume;
    }
    if (cell.note == tracker::kNoteCut) {
        // ^^ silences the note until the next one, whatever volumes come between; the sample plays
        // on unheard. As libxmp plays it: Scream Tracker's documentation says only that it cuts
        // the note.
        ch.cut = true;
    } else if (tracker::IsPlayableNote(cell.note) && ch.instrument) {
        const tracker::Sample& s = samples[ch.instrument - 1];
        if (porta && ch.playing) {
            // Tone porta keeps the sample playing and aims at the note in its C2SPD, whatever
            // instrument the cell names (which sets only the volume): our reading, as libxmp plays
            // it, for want of word from Scream Tracker's documentation.
            ch.portaTarget = NotePeriod(cell.note, ch.c2speed);
            ch.note = cell.note;
        } else if (s.adlib == ch.adlib) {
            // A sampled channel plays no AdLib instrument, an AdLib channel no sample.
            ch.sample = &s;
            ch.note = cell.note;
            ch.c2speed = s.c5Speed;
            ch.period = NotePeriod(cell.note, ch.c2speed);
            ch.portaTarget = ch.period;
            ch.tremorCount = 0;
            ch.tremorOff = true;
            ch.startOffset = 0;
            ch.retrigCount = 0;
            if (!(ch.vibratoWave & kWaveKept))
                ch.vibratoPosition = 0;
            if (!(ch.tremoloWave & kWaveKept))
                ch.tremoloPosition = 0;
            if (ch.effect == kOffset) {
                // Past the end, a looped sample starts at its loop, another stays silent: our
                // reading of Scream Tracker's offset check.
                std::uint32_t offset = std::uint32_t(ch.param) << 8;
                if (offset >= s.length)
                    offset = s.loop.Active() ? s.loop.start : s.length;
                ch.startOffset = offset;
            }
            const bool sounds = ch.period > 0 && !s.Empty();
            ch.cut = false;
            ch.playing = sounds;
            ch.trigger = sounds;
            ch.stop = !sounds;
        }
    }
    if (cell.hasVolume)
        ch.volume = std::min<std::int32_t>(cell.volume, 64);
    ch.outPeriod = ch.period;
    ch.outVolume = ch.volume;
}

// Tick 0's part of the row's effect, after its cell.
void Player::RowEffect(Channel& ch)
{
    const std::uint8_t p = ch.param;
    const std::uint8_t x = p >> 4;
    const std::uint8_t y = p & 15;
    switch (ch.effect) {
    case kSpeed:
        if (p)
            m_speed = p;
        break;
    case kJump:
        m_jump = true;
        m_jumpOrder = p;
        break;
    case kBreak:
        m_break = true;
        m_breakRow = x * 10u + y;
        if (m_breakRow >= 64)
            m_breakRow = 0;
        break;
    case kVolumeSlide:
    case kVibratoVolume:
    case kPortaVolume:
        VolumeSlide(ch, p, true);
        break;
    case kPortaDown:
    case kPortaUp: {
        // Fx/Ex: four period units a step on tick 0 (fine), one (extra fine).
        const std::int32_t sign = ch.effect == kPortaDown ? 1 : -1;
        if (x == 0xF && ch.period)
            ch.period = Clamp(ch.period + sign * y * 4);
        else if (x == 0xE && ch.period)
            ch.period = Clamp(ch.period + sign * y);
        break;
    }
    case kTremor:
        Tremor(ch);
        break;
    case kRetrigger:
        if (!ch.trigger)
            Retrigger(ch);
        break;
    case kTempo:
        if (p >= kMinTempo)
            m_tempo = p;
        break;
    case kGlobalVolume:
        // Values past 64 Scream Tracker leaves alone.
        if (p <= 64)
            m_globalVolume = p;
        break;
    case kSpecial:
        SpecialEffect(ch, x, y);
        break;
    default:
        break;
    }
    ch.outPeriod = ch.period;
    ch.outVolume = ch.volume;
    if (ch.effect == kTremor && ch.tremorOff)
        ch.outVolume = 0;
    if (ch.effect == kVibrato || ch.effect == kVibratoVolume)
        Vibrato(ch, kVibratoDivisor, false);
    else if (ch.effect == kFineVibrato)
        Vibrato(ch, kFineVibratoDivisor, false);
    else if (ch.effect == kTremolo)
        Tremolo(ch, false);
}

void Player::SpecialEffect(Channel& ch, std::uint8_t x, std::uint8_t y)
{
    switch (x) {
    case kSpecialGlissando:
        ch.glissando = y != 0;
        break;
    case kSpecialFinetune:
        ch.c2speed = kFinetuneC2Speed[y];
        if (ch.note && ch.playing)
            ch.period = NotePeriod(ch.note, ch.c2speed);
        break;
    case kSpecialVibratoWave:
        ch.vibratoWave = y & 7;
        break;
    case kSpecialTremoloWave:
        ch.tremoloWave = y & 7;
        break;
    case kSpecialPan:
        if (m_song->Has(tracker::kFlagStereo))
            ch.pan = std::uint8_t(y * 17);
        break;
    case kSpecialLoop:
        // One loop for the whole song, as Scream Tracker keeps: SB0 marks the row, SBx plays
        // from there x more times.
        if (y == 0) {
            m_loopRow = m_row;
        } else if (m_loopCount == 0) {
            m_loopCount = y;
            m_loopJump = true;
        } else if (--m_loopCount > 0) {
            m_loopJump = true;
        }
        if (m_loopJump)
            ForgetLoopRows();
        break;
    case kSpecialNoteCut:
        ch.cutTick = y; // SC0 does nothing
        break;
    case kSpecialPatternDelay:
        // The first SEx of the row counts.
        if (m_patternDelay == 0)
            m_patternDelay = y;
        break;
    default:
        break; // S0x filter, SAx stereo control, SFx funk repeat: nothing heard on Scream Tracker
    }
}

// Ticks after the first.
void Player::TickEffect(Channel& ch, std::uint32_t tick)
{
    CountTick(ch);
    if (ch.delayTick && tick == ch.delayTick) {
        ch.delayTick = 0;
        const tracker::Cell cell = ch.delayed;
        PlayCell(ch, cell);
    }
    if (ch.cutTick && tick == ch.cutTick) {
        // Scream Tracker cuts a note by its volume: the sample goes on, silent.
        ch.volume = 0;
        ch.cutTick = 0;
    }
    ch.outPeriod = ch.period;
    ch.outVolume = ch.volume;
    const std::uint8_t p = ch.param;
    switch (ch.effect) {
    case kVolumeSlide:
        VolumeSlide(ch, p, false);
        break;
    case kPortaDown:
    case kPortaUp:
        if (p < 0xE0 && ch.period) {
            const std::int32_t sign = ch.effect == kPortaDown ? 1 : -1;
            ch.period = Clamp(ch.period + sign * p * 4);
            ch.outPeriod = ch.period;
        }
        break;
    case kTonePorta:
        TonePorta(ch);
        break;
    case kVibrato:
        Vibrato(ch, kVibratoDivisor, true);
        break;
    case kFineVibrato:
        Vibrato(ch, kFineVibratoDivisor, true);
        break;
    case kTremor:
        Tremor(ch);
        break;
    case kArpeggio:
        Arpeggio(ch, tick);
        break;
    case kVibratoVolume:
        Vibrato(ch, kVibratoDivisor, true);
        VolumeSlide(ch, p, false);
        break;
    case kPortaVolume:
        TonePorta(ch);
        VolumeSlide(ch, p, false);
        break;
    case kRetrigger:
        Retrigger(ch);
        break;
    case kTremolo:
        Tremolo(ch, true);
        break;
    default:
        break;
    }
}

// Dxy: Dx0 up and D0y down on every tick but the first (on the first too with fast slides), DxF
// up and DFy down once on the first. D0F and DF0 slide by 15 on every tick, the first too: as
// libxmp plays them, read as both fine and normal. Where both halves are set and neither is F, it
// slides down: our reading of the order Scream Tracker tests them in.
void Player::VolumeSlide(Channel& ch, std::uint8_t param, bool firstTick)
{
    const std::int32_t x = param >> 4;
    const std::int32_t y = param & 15;
    if (y == 0xF && x) {
        if (firstTick)
            ch.volume = ClampVolume(ch.volume + x);
    } else if (x == 0xF && y) {
        if (firstTick)
            ch.volume = ClampVolume(ch.volume - y);
    } else if (!firstTick || m_song->Has(tracker::kFlagFastVolumeSlides) || x == 0xF || y == 0xF) {
        ch.volume = ClampVolume(y == 0 ? ch.volume + x : ch.volume - y);
    }
    ch.outVolume = ch.volume;
}

void Player::TonePorta(Channel& ch)
{
    if (!ch.period || !ch.portaTarget)
        return;
    const std::int32_t step = ch.portaSpeed * 4;
    if (ch.period < ch.portaTarget)
        ch.period = std::min(ch.period + step, ch.portaTarget);
    else
        ch.period = std::max(ch.period - step, ch.portaTarget);
    ch.outPeriod = ch.period;
    if (ch.glissando) {
        // S11: the period heard steps by semitones, the highest note at or below the slide's.
        for (std::uint32_t note = 1; note <= tracker::kLastNote; ++note) {
            const std::int32_t period = NotePeriod(note, ch.c2speed);
            if (period <= ch.period) {
                ch.outPeriod = period;
                break;
            }
        }
    }
}

// Vibrato and tremolo sound on every tick of their row, the first too, where the wave stands;
// the ticks after the first move it on. The step is divided toward zero.
void Player::Vibrato(Channel& ch, std::int32_t divisor, bool advance)
{
    if (!ch.period)
        return;
    const std::int32_t wave = WaveValue(Wave(ch.vibratoWave & 3), ch.vibratoPosition, ch.randomState);
    ch.outPeriod = Clamp(ch.period + wave * ch.vibratoDepth / divisor);
    if (advance)
        ch.vibratoPosition = std::uint8_t((ch.vibratoPosition + ch.vibratoSpeed) & 63);
}

void Player::Tremolo(Channel& ch, bool advance)
{
    const std::int32_t wave = WaveValue(Wave(ch.tremoloWave & 3), ch.tremoloPosition, ch.randomState);
    ch.outVolume = ClampVolume(ch.volume + wave * (ch.param & 15) / 64);
    if (advance)
        ch.tremoloPosition = std::uint8_t((ch.tremoloPosition + (ch.param >> 4)) & 63);
}

// Ixy: on for x ticks, off for y (a 0 counting as 1), on and on across rows until a new note.
// As libxmp plays it, where FastTracker 2 counts one more of each.
void Player::Tremor(Channel& ch)
{
    if (ch.tremorCount == 0) {
        ch.tremorOff = !ch.tremorOff;
        const std::uint8_t ticks = ch.tremorOff ? (ch.param & 15) : (ch.param >> 4);
        ch.tremorCount = std::max<std::uint8_t>(ticks, 1);
    }
    --ch.tremorCount;
    ch.outVolume = ch.tremorOff ? 0 : ch.volume;
}

void Player::Arpeggio(Channel& ch, std::uint32_t tick)
{
    if (!ch.note || !ch.period)
        return;
    const std::uint32_t step = tick % 3;
    const std::uint32_t add = step == 0 ? 0 : step == 1 ? ch.param >> 4 : ch.param & 15;
    const std::uint32_t note = std::min<std::uint32_t>(ch.note + add, tracker::kLastNote);
    ch.outPeriod = add ? Clamp(NotePeriod(note, ch.c2speed)) : ch.period;
}

// Qxy: the sample starts again once y ticks have gone by since the note or the last retrigger,
// counted on every tick and across rows whatever the effects were (so a Q row may retrigger on
// its first tick); x changes the volume each time. As libxmp plays it: Scream Tracker's
// documentation says only "every y ticks".
void Player::Retrigger(Channel& ch)
{
    const std::uint8_t interval = ch.param & 15;
    if (interval == 0 || !ch.playing || ch.retrigCount < interval)
        return;
    ch.retrigCount = 0;
    ch.trigger = true;
    ch.startOffset = 0;
    const RetrigStep step = kRetrigSteps[ch.param >> 4];
    std::int32_t v = ch.volume;
    switch (step.change) {
    case RetrigChange::kAdd:
        v += step.amount;
        break;
    case RetrigChange::kTwoThirds:
        v = v * 2 / 3;
        break;
    case RetrigChange::kHalf:
        v /= 2;
        break;
    case RetrigChange::kThreeHalves:
        v = v * 3 / 2;
        break;
    case RetrigChange::kDouble:
        v *= 2;
        break;
    }
    ch.volume = ClampVolume(v);
    ch.outVolume = ch.volume;
}

} // namespace st3
