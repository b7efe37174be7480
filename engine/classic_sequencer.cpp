// The classic sequencer: one tick of the song at a time, turning pattern cells into channel
// parameters.
#include "classic_sequencer.h"

#include <cstdint>
#include <limits>

#include "tables.h"

using namespace modformat;

namespace {

constexpr std::uint32_t kPeriodAtBaseRate = 427;  // this period plays a sample at its base rate
// A jump's target keeps the order list's 7 bits.
constexpr std::uint32_t kJumpTargetMask = 127;

// Periods have no upper bound in the song's own terms; a looping song that slides down for
// long enough would overflow 32 bits, so sums saturate instead. Far below the limit the step
// is already 0, so the sound does not change.
std::int32_t AddPeriod(std::int32_t period, std::int64_t delta)
{
    std::int64_t sum = std::int64_t(period) + delta;
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

std::int32_t ClampVolume(std::int32_t volume)
{
    return volume < 0 ? 0 : volume > 256 ? 256 : volume;
}

// Frames until the next tick at a tempo; the mixer's countdown adds one.
std::uint32_t TickFrames(std::uint32_t rate, std::uint32_t tempo)
{
    return (rate * 5) / (tempo * 2);
}

void SetVolumeSlide(ChannelState& ch, std::uint32_t param)
{
    if (param == 0)
        return;
    std::uint32_t up = param >> 4, down = param & 15;
    ch.nVolSlide = up != 0 ? std::int32_t(4 * up) : -std::int32_t(4 * down);
}

}  // namespace

void ClassicSequencer::Tick()
{
    PlayState& p = m_play;
    if (p.m_nTicksLeft == 0) {
        if (!StartRow()) {
            // The song has ended: no cell is read and nothing changes on the channels, which
            // go on sounding for as long as the mixer goes on mixing.
            p.m_nTickFrames = TickFrames(m_nRate, PlayState::kStartTempo);
            return;
        }
        const std::uint8_t* row = m_song.CellAt(p.m_nPattern, p.m_nRow, 0);
        for (std::uint32_t c = 0; c < m_song.m_nChannels; ++c)
            ReadCell(c, row + c * kCellBytes);
        // Jumps, breaks, speed, tempo and the filter touch only the running fields, which no
        // channel's part of the cell reads: they act after every channel's note and effect.
        ReadRowFlow();
        p.m_nTicksLeft = p.m_nSpeed;
    }
    for (std::uint32_t c = 0; c < m_song.m_nChannels; ++c)
        UpdateChannelTick(p.m_Channels[c]);
    p.m_nTicksLeft -= 1;
    // A tick lasts 2.5 / tempo seconds.
    p.m_nTickFrames = TickFrames(m_nRate, p.m_nTempo);
}

bool ClassicSequencer::StepRowFlow(std::uint32_t& order, std::uint32_t& row)
{
    if (!StartRow())
        return false;
    order = m_play.m_nOrder;
    row = m_play.m_nRow;
    ReadRowFlow();
    return true;
}

std::uint64_t ClassicSequencer::RowNanoseconds() const
{
    constexpr std::uint64_t kNanosecondsPerMs = 1000000;
    return std::uint64_t(m_play.m_nSpeed) * (5000 / (2 * m_play.m_nTempo)) * kNanosecondsPerMs;
}

// Advances to the next row, taking the next order at the start of a pattern. Returns false
// when the song has ended and there is no row to read. Reaching the end completes a pass.
bool ClassicSequencer::StartRow()
{
    PlayState& p = m_play;
    // Nothing to restart from when the first order is an end marker: such a song ends even
    // when it loops, rather than reading a pattern that does not exist.
    const bool restarts = m_bLoop && m_song.m_Order[0] < kEndMarker;
    if (p.m_nPattern >= kEndMarker && !restarts) {
        // Already at the end: the row goes on counting, but the order stays. Taking the next
        // order would leave the order list after enough rows, or resume with the orders
        // behind the end marker.
        p.m_nRow = (p.m_nRow + 1) & 63;
        p.m_nSpeed = PlayState::kStartSpeed;
        p.m_nTempo = PlayState::kStartTempo;
        return false;
    }
    p.m_nRow = (p.m_nRow + 1) & 63;
    if (p.m_nRow == 0) {
        p.m_nOrder = p.m_nNextOrder;
        p.m_nNextOrder += 1;
        p.m_nPattern = m_song.m_Order[p.m_nOrder];
    }
    if (p.m_nPattern < kEndMarker)
        return true;
    p.m_nSpeed = PlayState::kStartSpeed;
    p.m_nTempo = PlayState::kStartTempo;
    p.m_nPasses += 1;
    if (!restarts)
        return false;
    // The channels are not reset: notes sounding at the end carry over into the restart.
    p.m_nOrder = 0;
    p.m_nNextOrder = 1;
    p.m_nPattern = m_song.m_Order[0];
    return true;
}

// Channel by channel, so that of two channels setting the same field the higher one wins.
// A jump to the current order or an earlier one ends a pass before this row, as the classic
// song duration counts it.
void ClassicSequencer::ReadRowFlow()
{
    PlayState& p = m_play;
    const std::uint8_t* row = m_song.CellAt(p.m_nPattern, p.m_nRow, 0);
    bool jumpsBack = false;
    for (std::uint32_t c = 0; c < m_song.m_nChannels; ++c) {
        const std::uint8_t* cell = row + c * kCellBytes;
        const std::uint32_t param = CellParam(cell);
        switch (CellEffect(cell)) {
        case kPositionJump:
            jumpsBack = jumpsBack || (param & kJumpTargetMask) <= p.m_nOrder;
            p.m_nRow = 63;
            p.m_nNextOrder = param & kJumpTargetMask;
            break;
        case kPatternBreak:
            p.m_nRow = 63;
            break;
        case kSpeedTempo:
            if (param >= 1 && param < kFirstTempo)
                p.m_nSpeed = param;
            else if (param >= kFirstTempo)
                p.m_nTempo = param;
            break;
        case kExtended:
            // The classic player leaves the filter alone; the state is kept for the mixer's use.
            if ((param >> 4) == kFilter)
                p.m_bLedFilter = (param & 1) == 0;
            break;
        default:
            break;
        }
    }
    if (jumpsBack)
        p.m_nPasses += 1;
}

void ClassicSequencer::ReadCell(std::uint32_t channel, const std::uint8_t* bytes)
{
    ChannelState& ch = m_play.m_Channels[channel];
    const Cell cell = DecodeCell(bytes);
    const std::int32_t period = cell.period;
    const std::uint32_t sample = cell.sample;
    const std::uint32_t effect = cell.effect;
    const std::uint32_t param = cell.param;
    const std::uint32_t x = param >> 4, y = param & 15;

    const bool hadVibrato = ch.bVibrato != 0;
    const bool hadTremolo = ch.bTremolo != 0;
    ch.nVolSlide = 0;
    ch.nPeriodSlide = 0;
    ch.nOldPeriod = ch.nPeriod;
    ch.bPorta = ch.bVibrato = ch.bTremolo = 0;

    if (sample != 0)
        ch.nPendingSample = static_cast<std::uint16_t>(sample);

    if (period != 0) {
        if (ch.nPendingSample != 0) {
            const SampleSlot& s = m_song.m_Samples[ch.nPendingSample];
            ch.nSample = ch.nPendingSample;
            ch.nVolume = s.nVolume;
            ch.nPos = 0;
            ch.nEnd = std::uint32_t(s.nLength) << 10;
            ch.nBaseRate = std::uint32_t(s.nRate) << 10;
            ch.nLoopStart = std::uint32_t(s.nLoopStart) << 10;
            ch.nLoopEnd = std::uint32_t(s.nLoopEnd) << 10;
            ch.pSample = s.pData;
            ch.nPendingSample = 0;
        }
        // A tone portamento on a sounding channel slides to the note instead of playing it.
        if (!(effect == kTonePorta && ch.nPeriod != 0)) {
            ch.nPeriod = period;
            ch.nEnd = std::uint32_t(m_song.m_Samples[ch.nSample].nLength) << 10;
            ch.nPos = 0;
        }
        ch.nPortaTarget = period;
    }

    switch (effect) {
    case kArpeggio:
        if (param != 0 && ch.nPeriod != 0) {
            ch.nArpPeriod2 = ch.nPeriod;
            ch.nArpTicks2 = 3;
            ch.nArpPeriod1 = AddPeriod(ch.nPeriod, y);
            ch.nArpTicks1 = 2;
            ch.nPeriod = AddPeriod(ch.nPeriod, x);
        }
        break;
    case kPortaUp:
    case kPortaDown: {
        std::int32_t q = param != 0 ? std::int32_t(param) : ch.nSlideParam;
        ch.nSlideParam = q;
        ch.nPeriodSlide = effect == kPortaUp ? -q : q;
        break;
    }
    case kTonePorta:
        ch.nPortaSpeed = param != 0 ? std::int32_t(param) : ch.nPortaSpeed;
        ch.bPorta = 1;
        break;
    case kVibrato:
        if (!hadVibrato)
            ch.nVibPhase = 0;
        if (param != 0)
            ch.nVibParam = std::int32_t(param);
        ch.bVibrato = 1;
        break;
    case kTonePortaVolSlide:
        if (period != 0) {
            ch.nPortaTarget = period;
            if (ch.nOldPeriod != 0)
                ch.nPeriod = ch.nOldPeriod;
        }
        ch.bPorta = 1;
        SetVolumeSlide(ch, param);
        break;
    case kVibratoVolSlide:
        if (!hadVibrato)
            ch.nVibPhase = 0;
        ch.bVibrato = 1;
        SetVolumeSlide(ch, param);
        break;
    case kTremolo:
        if (!hadTremolo)
            ch.nTremPhase = 0;
        if (param != 0)
            ch.nTremParam = std::int32_t(param);
        ch.bTremolo = 1;
        break;
    case kSampleOffset: {
        const std::uint32_t offset = param * 262144u;  // param x 256 points, in 1/1024 units
        if (param != 0 && ch.nEnd > offset)
            ch.nPos = offset;
        break;
    }
    case kVolumeSlide:
        SetVolumeSlide(ch, param);
        break;
    case kSetVolume:
        ch.nVolume = std::int32_t(param > 64 ? 64 : param) * 4;
        break;
    case kExtended:
        switch (x) {
        case kFinePortaUp:
            if (ch.nPeriod != 0) {
                ch.nPeriod = AddPeriod(ch.nPeriod, -std::int32_t(y));
                if (ch.nPeriod < 1)
                    ch.nPeriod = 1;
            }
            break;
        case kFinePortaDown:
            if (ch.nPeriod != 0)
                ch.nPeriod = AddPeriod(ch.nPeriod, y);
            break;
        case kVibratoWave:
            ch.nVibWave = std::int32_t(y & 3);
            break;
        case kSetFinetune:
            ch.nBaseRate = std::uint32_t(FinetuneRates[FinetuneIndex(y)]) << 10;
            break;
        case kTremoloWave:
            ch.nTremWave = std::int32_t(y & 3);
            break;
        case kFineVolumeUp:
            ch.nVolume += std::int32_t(4 * y);
            break;
        case kFineVolumeDown:
            ch.nVolume -= std::int32_t(4 * y);
            break;
        case kNoteCut:
            ch.nArpTicks1 = std::int32_t(y + 1);
            ch.nArpPeriod1 = 0;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void ClassicSequencer::UpdateChannelTick(ChannelState& ch) const
{
    ch.nVolume = ClampVolume(ch.nVolume + ch.nVolSlide);
    if (ch.nArpTicks1 != 0 && --ch.nArpTicks1 == 0)
        ch.nPeriod = ch.nArpPeriod1;
    if (ch.nArpTicks2 != 0 && --ch.nArpTicks2 == 0)
        ch.nPeriod = ch.nArpPeriod2;
    if (ch.nPeriod == 0) {
        ch.nStep = 0;
        ch.nPos = 0;
        ch.nEnd = 0;
        return;
    }

    ch.nMixVolume = static_cast<std::int16_t>(ch.nVolume);
    if (ch.bTremolo) {
        const std::int32_t wave = Waveforms[ch.nTremWave & 3][ch.nTremPhase & 63];
        const std::int32_t v = ch.nVolume + (wave * (ch.nTremParam & 15)) / 127;
        ch.nMixVolume = static_cast<std::int16_t>(ClampVolume(v));
        ch.nTremPhase = (ch.nTremPhase + (ch.nTremParam >> 4)) & 63;
    }

    if (ch.bPorta && ch.nPortaTarget != 0) {
        if (ch.nPeriod < ch.nPortaTarget) {
            ch.nPeriod = AddPeriod(ch.nPeriod, ch.nPortaSpeed);
            if (ch.nPeriod > ch.nPortaTarget)
                ch.nPeriod = ch.nPortaTarget;
        }
        if (ch.nPeriod > ch.nPortaTarget) {
            ch.nPeriod = AddPeriod(ch.nPeriod, -std::int64_t(ch.nPortaSpeed));
            if (ch.nPeriod < ch.nPortaTarget)
                ch.nPeriod = ch.nPortaTarget;
        }
    }

    ch.nPeriod = AddPeriod(ch.nPeriod, ch.nPeriodSlide);
    if (ch.nPeriod < 1)
        ch.nPeriod = 1;

    std::int64_t p = ch.nPeriod;
    if (ch.bVibrato) {
        const std::int32_t wave = Waveforms[ch.nVibWave & 3][ch.nVibPhase & 63];
        p += (wave * (ch.nVibParam & 15)) / 127;
        ch.nVibPhase = (ch.nVibPhase + (ch.nVibParam >> 4)) & 63;
    }
    if (p < 1)
        p = 1;

    // Both products are formed at 64 bits: rate x period outgrows 32 bits for very low pitches,
    // where the step rightly comes out as 0.
    const std::uint64_t numerator = std::uint64_t(ch.nBaseRate) * kPeriodAtBaseRate;
    const std::uint64_t denominator = std::uint64_t(m_nRate) * std::uint64_t(p);
    ch.nStep = denominator != 0 ? static_cast<std::uint32_t>(numerator / denominator) : 0;
}

void ClassicSequencer::SetPosition(PlayState& state, const SongData& song, std::uint32_t position)
{
    std::uint32_t order = position >> 6;
    const std::uint32_t row = position & 63;
    if (order > SongData::kFileOrders - 1)
        order = 0;
    state.m_nOrder = order;
    state.m_nPattern = song.m_Order[order];
    // The sequencer reads the row after m_nRow next, so stand one row before the target.
    if (row == 0) {
        state.m_nNextOrder = order;
        state.m_nRow = 63;
    } else {
        state.m_nNextOrder = order + 1;
        state.m_nRow = row - 1;
    }
    state.m_nTickFrames = 0;
}
