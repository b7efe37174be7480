// A channel's level as a meter shows it: up at once to each new peak, back down slowly, on a
// scale of decibels, so that a meter reads alike in the window and in the terminal.
#pragma once

#include <cstdint>

class CLevelMeter {
public:
    // The quietest level the scale shows, and how fast the needle falls.
    static constexpr double kFloorDb = -48.0;
    static constexpr double kFallDbPerSecond = 30.0;
    // A peak of this is full scale (the loudest a channel gives: a full-scale sample at volume 64).
    static constexpr double kFullPeak = 32512.0;

    // Takes the peak (0..32767) of what the channel gave just now, secondsSince the last call;
    // returns the part of the scale shown, 0 to 1.
    double Update(std::uint32_t peak, double secondsSince);
    double Shown() const { return m_fShown; }
    void Reset() { m_fShown = 0.0; }

    // Where a peak lies on the scale, 0 to 1.
    static double Scale(std::uint32_t peak);

private:
    double m_fShown = 0.0;
};
