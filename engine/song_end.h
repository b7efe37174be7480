// Where a song with a count of passes ends, and how its fade runs (PlaybackOptions::end): the
// state the module keeps for it between Render calls.
#pragma once

#include <cstdint>

#include "playback_options.h"

class SongEndState {
public:
    SongEndState(const SongEnd& end, std::uint32_t rate, std::uint32_t passesNow);

    bool Active() const { return m_nPasses != 0; }
    // The count of passes starts again from now, a fade undone.
    void Restart(std::uint32_t passesNow);
    // The song has ended by itself: nothing more is heard.
    void Stop();

    // The pass count at which the last pass is over.
    std::uint32_t TargetPasses() const { return m_nTargetPasses; }
    bool Fades() const { return m_nFadeFrames != 0; }
    bool Fading() const { return m_bFading; }
    bool Over() const { return m_bOver; }

    // The frames of a buffer just rendered, of which the last pass ended at passEnd (or earlier,
    // when already fading; or not yet: no passEnd), cut to where the song ends and faded:
    // returns how many frames of it stay. b16Bit and channels describe the frames.
    std::uint32_t Finish(std::uint8_t* frames, std::uint32_t count, const std::uint32_t* passEnd, bool b16Bit,
                         std::uint32_t channels);

private:
    std::uint32_t m_nPasses;
    std::uint64_t m_nFadeFrames;
    std::uint32_t m_nTargetPasses = 0;
    bool m_bFading = false;
    bool m_bOver = false;
    std::uint64_t m_nFaded = 0;  // frames of the ramp played
};
