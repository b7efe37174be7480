// A level meter's scale in decibels, its attack at once and its slow fall.
#include <gtest/gtest.h>

#include "level_meter.h"

namespace {

struct ScaleCase {
    std::uint32_t peak;
    double shown;
};

class LevelScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(LevelScaleTest, PutsAPeakOnADecibelScale)
{
    EXPECT_NEAR(CLevelMeter::Scale(GetParam().peak), GetParam().shown, 0.002);
}

INSTANTIATE_TEST_SUITE_P(Peaks, LevelScaleTest,
                         testing::Values(ScaleCase{0, 0.0}, ScaleCase{1, 0.0}, ScaleCase{129, 0.0},
                                         ScaleCase{2052, 0.5}, ScaleCase{16256, 0.875}, ScaleCase{32512, 1.0},
                                         ScaleCase{32767, 1.0}));

TEST(LevelMeter, RisesAtOnceAndFallsAtItsRate)
{
    CLevelMeter meter;
    EXPECT_EQ(meter.Update(32512, 0.0), 1.0);
    EXPECT_NEAR(meter.Update(0, 0.5), 1.0 - 0.5 * CLevelMeter::kFallDbPerSecond / -CLevelMeter::kFloorDb, 1e-9);
    EXPECT_NEAR(meter.Update(2052, 0.0), 0.6875, 1e-9) << "a lower peak does not pull it down";
    EXPECT_EQ(meter.Update(32512, 0.01), 1.0);
    EXPECT_EQ(meter.Update(0, 10.0), 0.0) << "not below the floor";
    meter.Update(32512, 0);
    meter.Reset();
    EXPECT_EQ(meter.Shown(), 0.0);
}

}  // namespace
