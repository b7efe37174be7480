// Modules built for the benchmarks: stress songs in which every channel sounds all the time on
// looping samples, and a module of about a megabyte for load times.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "module_builder.h"

namespace benchsongs {

// A few looping waves of different lengths, so that channels wrap at different frames.
inline void AddLoopingWaves(modbuild::ModuleBuilder& m, std::uint32_t lengthScale)
{
    using modbuild::Sample;
    for (std::uint32_t k = 0; k < 8; ++k) {
        const std::uint32_t length = (800 + 1900 * k) * lengthScale;
        Sample s;
        s.name = "wave" + std::to_string(k);
        std::uint32_t noise = 12345 + k;
        for (std::uint32_t i = 0; i < length; ++i) {
            noise = noise * 1103515245u + 12345u;
            // A saw with a little noise: every point differs from the next, as in real sound.
            const int saw = int((i * (3 + k)) % 200) - 100;
            s.data.push_back(static_cast<std::int8_t>(saw + int((noise >> 24) & 15) - 8));
        }
        s.volume = std::uint8_t(40 + 3 * k);
        s.Loop((length / 8) & ~1u, (length - length / 8) & ~1u);
        m.AddSample(s);
    }
}

// Every channel starts a note on row 0 of every pattern and a new one every few rows, at
// pitches across the usual range, with vibrato and slides in between: no channel is ever
// silent, and the loops never run out.
inline modbuild::ModuleBuilder StressSong(unsigned channels)
{
    using modbuild::Cell;
    modbuild::ModuleBuilder m(channels);
    m.SetTitle("stress " + std::to_string(channels));
    AddLoopingWaves(m, 1);
    static constexpr std::uint16_t kPeriods[] = {856, 762, 678, 640, 570, 508, 453, 428, 381, 339,
                                                 320, 285, 254, 226, 214, 190, 170, 160, 143, 127, 113};
    constexpr unsigned kPatterns = 4;
    for (unsigned p = 0; p < kPatterns; ++p) {
        for (unsigned row = 0; row < modbuild::ModuleBuilder::kRows; ++row) {
            for (unsigned c = 0; c < channels; ++c) {
                Cell cell;
                if ((row + c) % 4 == 0 || row == 0) {
                    cell.period = kPeriods[(row / 4 + 3 * c + 5 * p) % std::size(kPeriods)];
                    cell.sample = std::uint8_t(1 + (c + p) % 8);
                } else if (row % 4 == 1) {
                    cell.effect = 0x4;  // vibrato
                    cell.param = 0x46;
                } else if (row % 4 == 2) {
                    cell.effect = 0xA;  // gentle volume slide down
                    cell.param = 0x01;
                }
                m.SetCell(p, row, c, cell);
            }
        }
    }
    m.SetOrders({0, 1, 2, 3, 1, 2});
    return m;
}

// Every channel at period 1, the shortest a cell holds, on looping waves: far faster than the
// Amiga's DMA fetches, the worst case for the Amiga output.
inline modbuild::ModuleBuilder ShortestPeriodSong(unsigned channels)
{
    modbuild::ModuleBuilder m(channels);
    m.SetTitle("period 1");
    AddLoopingWaves(m, 1);
    for (unsigned c = 0; c < channels; ++c) {
        modbuild::Cell cell;
        cell.period = 1;
        cell.sample = std::uint8_t(1 + c % 8);
        m.SetCell(0, 0, c, cell);
    }
    m.SetOrders({0});
    return m;
}

// 16 channels, 64 patterns (256 KiB of pattern data) and about 770 KiB of samples: 1 MiB.
inline modbuild::ModuleBuilder MegabyteSong()
{
    modbuild::ModuleBuilder m = StressSong(16);
    for (unsigned p = 4; p < 64; ++p) {
        for (unsigned row = 0; row < modbuild::ModuleBuilder::kRows; ++row) {
            for (unsigned c = 0; c < 16; ++c)
                m.SetCell(p, row, c, m.GetCell(p % 4, row, c));
        }
    }
    std::vector<std::uint8_t> orders;
    for (unsigned p = 0; p < 64; ++p)
        orders.push_back(std::uint8_t(p));
    m.SetOrders(orders);
    // Samples grown until the file is a whole MiB.
    constexpr std::size_t kTarget = 1u << 20;
    std::size_t size = m.Bytes().size();
    for (int k = 1; size < kTarget; k = k % 8 + 1) {
        auto& data = m.SampleAt(k).data;
        const std::size_t grow = std::min<std::size_t>(kTarget - size, 60000) & ~std::size_t(1);
        if (grow == 0 || data.size() + grow > 131070)
            break;
        data.resize(data.size() + grow, 7);
        size += grow;
    }
    return m;
}

// A module written to the temporary folder for as long as the object lives.
class TempModuleFile {
public:
    TempModuleFile(const modbuild::ModuleBuilder& m, const std::string& name)
        : m_path((std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".mod")).string())
    {
        m_ok = m.WriteTo(m_path);
    }
    ~TempModuleFile() { std::remove(m_path.c_str()); }
    TempModuleFile(const TempModuleFile&) = delete;
    TempModuleFile& operator=(const TempModuleFile&) = delete;
    bool Ok() const { return m_ok; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_ok = false;
};

}  // namespace benchsongs
