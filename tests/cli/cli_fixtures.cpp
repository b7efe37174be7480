#include "cli_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "module_file.h"
#include "quality.h"

using modbuild::Fx;
using modbuild::Note;
using modbuild::Sample;

ScratchDir::ScratchDir()
{
    std::string pattern = testing::TempDir() + "zorbu_cli_XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
}

ScratchDir::~ScratchDir()
{
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

modbuild::ModuleBuilder BusySong(unsigned channels)
{
    modbuild::ModuleBuilder m(channels);
    m.SetTitle("Busy Song");
    const int square = m.AddSample(Sample::Square("square", 256, 32).Loop(0, 256));
    const int ramp = m.AddSample(Sample::Ramp("ramp", 1000));
    Sample noise = Sample::Square("short", 600, 6);
    noise.volume = 40;
    const int shortSample = m.AddSample(noise);

    m.SetCell(0, 0, 0, Note(428, square, 0xF, 2));
    m.SetCell(0, 0, 1 % channels, Note(320, ramp, 0x4, 0x48));
    m.SetCell(0, 4, 2 % channels, Note(254, shortSample, 0x0, 0x37));
    m.SetCell(0, 8, 0, Fx(0x1, 4));
    m.SetCell(0, 12, 3 % channels, Note(214, square, 0xC, 30));
    m.SetCell(0, 16, 1 % channels, Note(508, square, 0x3, 0));
    m.SetCell(0, 18, 1 % channels, Note(380, 0, 0x3, 6));
    m.SetCell(0, 24, 2 % channels, Note(302, ramp, 0x9, 2));
    m.SetCell(0, 28, 0, Fx(0xA, 0x04));
    m.SetCell(0, 40, 3 % channels, Note(170, shortSample, 0xE, 0xC3));
    m.SetCell(0, 47, 0, Fx(0xD, 0));
    m.SetCell(1, 0, 0, Note(856, square, 0x2, 3));
    m.SetCell(1, 0, 2 % channels, Note(143, ramp, 0xF, 140));
    m.SetCell(1, 20, 1 % channels, Note(640, shortSample, 0x0, 0x5A));
    m.SetOrders({0, 1});
    return m;
}

modbuild::ModuleBuilder JumpingBusySong()
{
    modbuild::ModuleBuilder m = BusySong();
    m.SetCell(1, 30, 3, Fx(0xB, 0));
    return m;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

std::vector<std::uint8_t> RenderDirect(const std::string& path, const DirectRender& how)
{
    const OutputFormat format = QualityFormat(how.quality);
    PlaybackOptions options = how.sound;
    options.end = how.end;
    CModuleFile module(path.c_str(), format.nRate, format.b16Bit, format.bStereo, how.bLoop, options);
    std::vector<std::uint8_t> out;
    if (module.m_nLoadState != 2)
        return out;
    std::vector<std::uint8_t> buffer(std::size_t(format.nRate / 10) * format.nBytesPerFrame);
    module.SetSongPosition(how.start);
    std::uint64_t frames = 0;
    while (frames < how.limitFrames) {
        const std::uint32_t got = module.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        if (got == 0)
            break;
        const std::uint64_t keep = std::min<std::uint64_t>(got, how.limitFrames - frames);
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(keep * format.nBytesPerFrame));
        frames += keep;
    }
    return out;
}
