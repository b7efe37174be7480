// The listener's volume: a gain after the mixer, on the frames a module renders, 0 to 100 % of
// the song's own level. A change is not a step (which clicks) but a ramp of kRampFrames, from
// the gain the last frame had to the new one. At 100 %, with no ramp under way, the frames are
// left exactly as rendered. Attenuation only: nothing can clip. No Qt and no allocation, so that
// the terminal's render and the players share it.
#pragma once

#include <cstdint>

class CVolumeRamp {
public:
    static constexpr int kMaxPercent = 100;
    static constexpr std::uint32_t kRampFrames = 512; // about 12 ms at 44100 Hz

    explicit CVolumeRamp(int percent = kMaxPercent);

    // The level asked for, clamped to 0..100; the frames reach it over the next kRampFrames.
    void SetPercent(int percent);
    int Percent() const { return m_nPercent; }
    // Jumps to the level at once, as for a stream that starts anew.
    void Settle();

    // Scales the frames in place: unsigned 8-bit or signed 16-bit samples, 1 or 2 channels.
    void Apply(std::uint8_t* frames, std::uint32_t count, bool b16Bit, std::uint32_t channels);

private:
    static constexpr int kUnity = 1 << 16; // the gain of 100 %, in 16.16 fixed point

    int m_nPercent;
    int m_nTarget; // the gain asked for
    int m_nCurrent; // the gain of the next frame
    int m_nStep = 0; // added per frame while ramping
};
