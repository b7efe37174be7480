#include "engine_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace enginetest {

namespace {

std::string FreshPath(const char* suffix)
{
    static std::atomic<unsigned> counter{0};
    return testing::TempDir() + "engine_test_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter++) + suffix;
}

}  // namespace

std::unique_ptr<CModuleFile> LoadBytes(const std::vector<std::uint8_t>& bytes, Format format,
                                       const PlaybackOptions& options)
{
    const std::string path = FreshPath(".mod");
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(static_cast<bool>(f)) << "cannot write " << path;
    }
    auto module = std::make_unique<CModuleFile>(path.c_str(), format.rate, format.b16Bit, format.bStereo,
                                                format.bLoop, options);
    std::remove(path.c_str());
    return module;
}

std::unique_ptr<CModuleFile> Load(const modbuild::ModuleBuilder& module, Format format,
                                  const PlaybackOptions& options)
{
    return LoadBytes(module.Bytes(), format, options);
}

std::string MissingPath()
{
    return FreshPath(".absent");
}

void Ticks(CModuleFile& module, int count)
{
    for (int i = 0; i < count; ++i)
        module.ProcessTick();
}

std::uint32_t StepFor(std::uint32_t baseRateHz, std::uint32_t outputRate, std::uint64_t period)
{
    const std::uint64_t numerator = std::uint64_t(baseRateHz) * 1024u * 427u;
    return static_cast<std::uint32_t>(numerator / (std::uint64_t(outputRate) * period));
}

std::size_t CellOffset(unsigned channels, unsigned pattern, unsigned row, unsigned channel)
{
    return 1084 + (std::size_t(pattern) * 64 * channels + std::size_t(row) * channels + channel) * 4;
}

std::string Describe(const ChannelState& c)
{
    std::ostringstream s;
    s << "nSample=" << c.nSample << " nBaseRate=" << c.nBaseRate << " nPos=" << c.nPos
      << " nStep=" << c.nStep << " nEnd=" << c.nEnd << " nLoopStart=" << c.nLoopStart
      << " nLoopEnd=" << c.nLoopEnd << " nVolume=" << c.nVolume << " nVolSlide=" << c.nVolSlide
      << " nPeriod=" << c.nPeriod << " nOldPeriod=" << c.nOldPeriod << " nPeriodSlide=" << c.nPeriodSlide
      << " nSlideParam=" << c.nSlideParam << " nPortaTarget=" << c.nPortaTarget
      << " nPortaSpeed=" << c.nPortaSpeed << " nVibPhase=" << c.nVibPhase << " nVibParam=" << c.nVibParam
      << " nVibWave=" << c.nVibWave << " nTremPhase=" << c.nTremPhase << " nTremParam=" << c.nTremParam
      << " nTremWave=" << c.nTremWave << " nArpTicks1=" << c.nArpTicks1 << " nArpTicks2=" << c.nArpTicks2
      << " nArpPeriod1=" << c.nArpPeriod1 << " nArpPeriod2=" << c.nArpPeriod2 << " bPorta=" << c.bPorta
      << " bVibrato=" << c.bVibrato << " bTremolo=" << c.bTremolo
      << " pSample=" << static_cast<const void*>(c.pSample) << " nLastOut=" << c.nLastOut
      << " nMixVolume=" << c.nMixVolume << " nPendingSample=" << c.nPendingSample;
    return s.str();
}

std::string DescribeRunning(const CModuleFile& m)
{
    std::ostringstream s;
    s << "speed=" << m.m_nSpeed << " tempo=" << m.m_nTempo << " ticksLeft=" << m.m_nTicksLeft
      << " tickFrames=" << m.m_nTickFrames << " pattern=" << m.m_nPattern << " order=" << m.m_nOrder
      << " nextOrder=" << m.m_nNextOrder << " row=" << m.m_nRow;
    return s.str();
}

std::vector<std::int16_t> Samples16(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

std::vector<std::uint8_t> RenderFrames(CModuleFile& module, std::uint32_t frames, std::uint32_t* written)
{
    std::vector<std::uint8_t> bytes(std::size_t(frames) * module.BytesPerFrame());
    const std::uint32_t n = module.Render(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (written)
        *written = n;
    return bytes;
}

}  // namespace enginetest

namespace enginetest {

std::int64_t Field(const ChannelState& c, const std::string& name)
{
#define ZORBU_FIELD(f) \
    if (name == #f)    \
        return static_cast<std::int64_t>(c.f);
    ZORBU_FIELD(nSample) ZORBU_FIELD(nBaseRate) ZORBU_FIELD(nPos) ZORBU_FIELD(nStep) ZORBU_FIELD(nEnd)
    ZORBU_FIELD(nLoopStart) ZORBU_FIELD(nLoopEnd) ZORBU_FIELD(nVolume) ZORBU_FIELD(nVolSlide)
    ZORBU_FIELD(nPeriod) ZORBU_FIELD(nOldPeriod) ZORBU_FIELD(nPeriodSlide) ZORBU_FIELD(nSlideParam)
    ZORBU_FIELD(nPortaTarget) ZORBU_FIELD(nPortaSpeed) ZORBU_FIELD(nVibPhase) ZORBU_FIELD(nVibParam)
    ZORBU_FIELD(nVibWave) ZORBU_FIELD(nTremPhase) ZORBU_FIELD(nTremParam) ZORBU_FIELD(nTremWave)
    ZORBU_FIELD(nArpTicks1) ZORBU_FIELD(nArpTicks2) ZORBU_FIELD(nArpPeriod1) ZORBU_FIELD(nArpPeriod2)
    ZORBU_FIELD(bPorta) ZORBU_FIELD(bVibrato) ZORBU_FIELD(bTremolo) ZORBU_FIELD(nLastOut)
    ZORBU_FIELD(nMixVolume) ZORBU_FIELD(nPendingSample)
#undef ZORBU_FIELD
    ADD_FAILURE() << "no channel field named " << name;
    return -1;
}

modbuild::ModuleBuilder SequencerSong(unsigned channels)
{
    using modbuild::Sample;
    modbuild::ModuleBuilder m(channels);
    Sample ramp = Sample::Ramp("ramp", 2048);
    ramp.volume = 48;
    m.AddSample(ramp);
    Sample flat = Sample::Constant("flat", 1000, 10);
    flat.volume = 32;
    flat.finetune = 1;
    m.AddSample(flat);
    m.AddSample(Sample::Square("loop", 4096, 64).Loop(1024, 2048));
    return m;
}

}  // namespace enginetest
