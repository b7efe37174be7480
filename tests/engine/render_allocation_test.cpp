// Render allocates nothing, on any path: the count of allocations made by this program stays
// where it was across every Render call, whatever the options. (A program of its own: it
// replaces the global allocation functions to count them.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine_fixture.h"

namespace {

std::atomic<std::uint64_t> g_allocations{0};

}  // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace enginetest {
namespace {

using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

std::vector<PlaybackOptions> AllPaths()
{
    std::vector<PlaybackOptions> paths(7);
    paths[1].interpolation = Interpolation::kNone;
    paths[2].interpolation = Interpolation::kSinc;
    paths[3].separation = 60;
    paths[4].amiga = AmigaOutput::kA500;
    paths[5].amiga = AmigaOutput::kA1200;
    paths[5].separation = 100;
    paths[6].mutedChannels = 0b10;
    return paths;
}

class CountingObserver : public ITickObserver {
public:
    void OnTick(const CModuleFile& module, std::uint32_t) override { peaks += module.TickPeaks()[0]; }
    std::int64_t peaks = 0;
};

TEST(RenderAllocation, NoPathAllocatesWhileRendering)
{
    ModuleBuilder m(4);
    m.AddSample(Sample::Square("sq", 128, 32, 100).Loop(0, 128));
    m.AddSample(Sample::Ramp("ramp", 700));
    for (unsigned row = 0; row < 64; row += 2)
        m.SetCell(0, row, row % 4, Note(std::uint16_t(113 + 11 * row), std::uint8_t(1 + row % 2)));
    m.SetCell(0, 16, 1, modbuild::Fx(0xE, 0x00));
    m.SetOrders({0, 0});
    for (const PlaybackOptions& options : AllPaths()) {
        for (const Format& format : {kStereo16, Format{11025, false, false, false}}) {
            auto module = Load(m, format, options);
            module->SetLevelMetering(options.mutedChannels != 0);
            module->SetSongPosition(0);
            std::vector<std::uint8_t> buffer(4410 * module->BytesPerFrame());
            CountingObserver observer;
            const std::uint64_t before = g_allocations.load();
            for (int i = 0; i < 40; ++i)
                module->Render(buffer.data(), std::uint32_t(buffer.size()), &observer);
            EXPECT_EQ(g_allocations.load(), before) << "options path " << int(options.interpolation) << "/"
                                                    << int(options.amiga);
        }
    }
}

}  // namespace
}  // namespace enginetest
