// ProTracker mode's sequencer: a song played the way ProTracker 2.3's replayer plays it, tick by
// tick. The tick runs as ProTracker's does: the counter counts up to the speed; when it gets
// there a row is read (or a delayed row repeats), and on every other tick the effects that act
// between rows run. What ProTracker writes to the sound chip, its period and volume registers and
// the sample it plays and loops, is what the voices play.
//
// The song's flow is in protracker_flow.cpp, a channel's notes and effects in
// protracker_channel.cpp. Where the replayer's behaviour is a quirk worth knowing, or a point is
// our reading, the comment where the rule lives says so.
#include "protracker_sequencer.h"

using namespace modformat;

ProTrackerSequencer::ProTrackerSequencer(const SongData& song, ProTrackerSamples* samples, std::uint32_t rate,
                                         bool loop, PlayState& state)
    : m_song(song),
      m_pSamples(samples),
      m_nRate(rate),
      m_bLoop(loop),
      m_nSongLength(SongLength(song)),
      m_play(state),
      m_pt(state.m_Pt)
{
}

// ---- The tick --------------------------------------------------------------------------------

void ProTrackerSequencer::Tick()
{
    PlayState& p = m_play;
    const std::uint32_t channels = m_song.m_nChannels;
    TakeNextTempo();
    if (p.m_nPattern < kEnded) {
        // After F00's tick the next one reads a row, which StartRow finds is none.
        if (m_pt.bHalted) {
            m_pt.nCounter = p.m_nSpeed - 1;
            m_pt.nDelayLeft = 0;
        }
        if (++m_pt.nCounter >= p.m_nSpeed) {
            m_pt.nCounter = 0;
            if (m_pt.nDelayLeft == 0) {
                if (StartRow()) {
                    ReadRowSound();
                    ReadRowFlow();
                    m_pt.nRowTick = 0;
                    AdvanceRow();
                }
            } else {
                // A delayed row is not read again: its repeats start with a tick like those in
                // between, so the effects of tick 0 that test for it (fine slides, E6x) act again.
                for (std::uint32_t c = 0; c < channels; ++c)
                    TickEffects(m_pt.channels[c]);
                RepeatFlow();
                m_pt.nRowTick += 1;
                AdvanceRow();
            }
        } else {
            for (std::uint32_t c = 0; c < channels; ++c)
                TickEffects(m_pt.channels[c]);
            m_pt.nRowTick += 1;
        }
        if (m_pt.bOrderJump)
            NextPosition();
    }
    for (std::uint32_t c = 0; c < channels; ++c)
        UpdateVoice(m_pt.channels[c]);

    p.m_nTicksLeft = p.m_nSpeed - 1 - m_pt.nCounter + m_pt.nDelayLeft * p.m_nSpeed;
    // 2.5 / tempo seconds, to the frame, what the division leaves carried to the next tick.
    const std::uint32_t whole = m_nRate * 5 + m_pt.nFrameRest;
    const std::uint32_t frames = whole / (2 * p.m_nTempo);
    m_pt.nFrameRest = whole % (2 * p.m_nTempo);
    // The mixer's countdown adds the tick's first frame.
    p.m_nTickFrames = frames > 0 ? frames - 1 : 0;
}

