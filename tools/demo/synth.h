// Sample synthesis in integer arithmetic only, so that the demo song comes out byte for byte
// the same on every machine and compiler.
#pragma once

#include <cstdint>
#include <vector>

namespace demo {

// Sine of an angle in degrees (any integer) scaled to +-amp, by Bhaskara's rational
// approximation: within about 0.2 % of the true sine, and exact at 0, 90 and 180.
inline std::int32_t Sine(std::int32_t degrees, std::int32_t amp)
{
    std::int32_t d = degrees % 360;
    if (d < 0)
        d += 360;
    const std::int32_t sign = d < 180 ? 1 : -1;
    if (d >= 180)
        d -= 180;
    const std::int32_t p = d * (180 - d);
    return sign * (4 * p * amp) / (40500 - p);
}

// A fixed linear congruential generator (the constants of Numerical Recipes): the same noise
// on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed) {}
    // -128..127
    std::int32_t Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<std::int32_t>(m_state >> 24) - 128;
    }

private:
    std::uint32_t m_state;
};

// An exponential decay in 16.16 fixed point: starts at 65536 and loses 1/divisor of itself per
// sample point.
class Decay {
public:
    explicit Decay(std::uint32_t divisor) : m_divisor(divisor) {}
    std::int32_t Next()
    {
        const std::int32_t now = m_level;
        m_level -= m_level / static_cast<std::int32_t>(m_divisor);
        return now;
    }

private:
    std::int32_t m_level = 65536;
    std::uint32_t m_divisor;
};

inline std::int8_t Clip8(std::int32_t v)
{
    return static_cast<std::int8_t>(v < -128 ? -128 : v > 127 ? 127 : v);
}

// Triangle of `cycle` points (a multiple of 4), +-amp.
inline std::int32_t Triangle(std::uint32_t i, std::uint32_t cycle, std::int32_t amp)
{
    const auto quarter = static_cast<std::int32_t>(cycle / 4);
    const auto t = static_cast<std::int32_t>(i % cycle);
    if (t < quarter)
        return amp * t / quarter;
    if (t < 3 * quarter)
        return amp * (2 * quarter - t) / quarter;
    return amp * (t - 4 * quarter) / quarter;
}

// Rising saw of `cycle` points, -amp..amp.
inline std::int32_t Saw(std::uint32_t i, std::uint32_t cycle, std::int32_t amp)
{
    const auto t = static_cast<std::int32_t>(i % cycle);
    return -amp + 2 * amp * t / static_cast<std::int32_t>(cycle);
}

// Pulse of `cycle` points that is high for `high` of them.
inline std::int32_t Pulse(std::uint32_t i, std::uint32_t cycle, std::uint32_t high, std::int32_t amp)
{
    return (i % cycle) < high ? amp : -amp;
}

}  // namespace demo
