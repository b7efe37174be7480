// The tick observer of Render: once per tick, at the frame where the tick's sound starts, with
// the state the tick left; and the sound the same as without it.
#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"

using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

namespace enginetest {
namespace {

struct SeenTick {
    std::uint32_t frame;
    std::uint32_t order;
    std::uint32_t row;
    std::uint32_t ticksLeft;
    std::int16_t mixVolume;
};

class RecordingObserver final : public ITickObserver {
public:
    void OnTick(const CModuleFile& module, std::uint32_t frameOffset) override
    {
        seen.push_back({frameOffset, module.m_nOrder, module.m_nRow, module.m_nTicksLeft,
                        module.m_Channels[0].nMixVolume});
    }
    std::vector<SeenTick> seen;
};

// One note sliding down in volume from 256 by 4 a tick, at tempo 125: 883 frames a tick at 44.1 kHz.
ModuleBuilder SlidingSong()
{
    ModuleBuilder m(1);
    m.AddSample(Sample::Constant("level", 2048, 100).Loop(0, 2048));
    m.SetCell(0, 0, 0, Note(428, 1, 0xA, 0x01));
    for (unsigned row = 1; row < 64; ++row)
        m.SetCell(0, row, 0, Fx(0xA, 0x01));
    return m;
}

TEST(TickObserver, SeesEveryTickAtItsFirstFrameWithTheStateItLeft)
{
    auto mod = Load(SlidingSong(), kMono16);
    RecordingObserver observer;
    std::vector<std::uint8_t> buffer(2 * 2000);
    // Ticks at frames 0, 883 and 1766 of the first 2000; the fourth falls at 2649, frame 649 of
    // the next call.
    ASSERT_EQ(mod->Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &observer), 2000u);
    ASSERT_EQ(observer.seen.size(), 3u);
    EXPECT_EQ(observer.seen[0].frame, 0u);
    EXPECT_EQ(observer.seen[1].frame, 883u);
    EXPECT_EQ(observer.seen[2].frame, 1766u);
    // The first tick read row 0 and left 5 ticks of it; its slide already acted.
    EXPECT_EQ(observer.seen[0].row, 0u);
    EXPECT_EQ(observer.seen[0].ticksLeft, 5u);
    EXPECT_EQ(observer.seen[0].mixVolume, 252);
    EXPECT_EQ(observer.seen[2].mixVolume, 244);

    observer.seen.clear();
    ASSERT_EQ(mod->Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &observer), 2000u);
    ASSERT_EQ(observer.seen.size(), 2u);
    EXPECT_EQ(observer.seen[0].frame, 3 * 883u - 2000u);
    EXPECT_EQ(observer.seen[1].frame, 4 * 883u - 2000u);
}

TEST(TickObserver, ChangesNothingInTheSound)
{
    auto plain = Load(SlidingSong(), kStereo16);
    auto watched = Load(SlidingSong(), kStereo16);
    RecordingObserver observer;
    std::vector<std::uint8_t> a(4 * 30000), b(a.size());
    ASSERT_EQ(plain->Render(a.data(), static_cast<std::uint32_t>(a.size())), 30000u);
    ASSERT_EQ(watched->Render(b.data(), static_cast<std::uint32_t>(b.size()), &observer), 30000u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(observer.seen.size(), 30000u / 883 + 1);
}

TEST(TickObserver, IsNotCalledWhenNothingRenders)
{
    ModuleBuilder m(4);
    m.SetOrders({255, 0});
    auto mod = Load(m, kMono16);
    mod->SetSongPosition(0);
    RecordingObserver observer;
    std::vector<std::uint8_t> buffer(4096);
    EXPECT_EQ(mod->Render(buffer.data(), 4096, &observer), 0u);
    EXPECT_EQ(mod->Render(nullptr, 4096, &observer), 0u);
    EXPECT_TRUE(observer.seen.empty());
}

}  // namespace
}  // namespace enginetest
