#include "samples.h"

#include "synth.h"

namespace demo {

using modbuild::Sample;

namespace {

Sample Named(const char* name, std::uint8_t volume)
{
    Sample s;
    s.name = name;
    s.volume = volume;
    return s;
}

}  // namespace

Sample BassSample()
{
    constexpr std::uint32_t kCycle = 64, kLength = 512;
    Sample s = Named("zorbu bass", 48);
    for (std::uint32_t i = 0; i < kLength; ++i)
        s.data.push_back(Clip8((Saw(i, kCycle, 110) + Triangle(i, kCycle, 110)) / 2));
    return s.Loop(0, kLength);
}

Sample KickSample()
{
    constexpr std::uint32_t kLength = 3000;
    Sample s = Named("kick", 64);
    Decay amplitude(700);
    // Phase and its step in 1/1024 degree; the step falls from about 150 Hz to 45 Hz at the
    // base rate of 8363 points a second.
    std::int32_t phase = 0;
    std::int32_t step = 6600;
    for (std::uint32_t i = 0; i < kLength; ++i) {
        s.data.push_back(Clip8(Sine(phase >> 10, 127) * amplitude.Next() / 65536));
        phase += step;
        if (step > 2000)
            step -= step / 400;
    }
    return s;
}

Sample SnareSample()
{
    constexpr std::uint32_t kLength = 2400;
    Sample s = Named("snare", 64);
    Noise noise(0x5EED5u);
    Decay noiseLevel(420);
    Decay toneLevel(250);
    for (std::uint32_t i = 0; i < kLength; ++i) {
        const std::int32_t tone = Sine(static_cast<std::int32_t>(i * 360 * 190 / 8363), 70) * toneLevel.Next() / 65536;
        const std::int32_t hiss = noise.Next() * noiseLevel.Next() / 65536;
        s.data.push_back(Clip8(tone + hiss));
    }
    return s;
}

Sample HatSample()
{
    constexpr std::uint32_t kLength = 900;
    Sample s = Named("hat", 36);
    Noise noise(0xC0FFEEu);
    Decay level(130);
    std::int32_t previous = 0;
    for (std::uint32_t i = 0; i < kLength; ++i) {
        // The difference of successive values keeps the highs and drops the rumble.
        const std::int32_t n = noise.Next();
        s.data.push_back(Clip8((n - previous) * level.Next() / 65536 / 2));
        previous = n;
    }
    return s;
}

Sample LeadSample()
{
    constexpr std::uint32_t kCycle = 32, kHigh = 10, kLength = 256;
    constexpr std::int32_t kAmp = 64;
    // A narrow pulse is not centred on 0; taking its mean out keeps the mix free of an offset.
    constexpr std::int32_t kMean = kAmp * (2 * std::int32_t(kHigh) - std::int32_t(kCycle)) / std::int32_t(kCycle);
    Sample s = Named("lead", 28);
    for (std::uint32_t i = 0; i < kLength; ++i)
        s.data.push_back(Clip8(Pulse(i, kCycle, kHigh, kAmp) - kMean + Triangle(i, kCycle, 56)));
    return s.Loop(0, kLength);
}

Sample PluckSample()
{
    constexpr std::uint32_t kCycle = 32, kLength = 6000;
    Sample s = Named("pluck", 44);
    Decay level(1100);
    for (std::uint32_t i = 0; i < kLength; ++i)
        s.data.push_back(Clip8(Triangle(i, kCycle, 120) * level.Next() / 65536));
    return s;
}

}  // namespace demo
