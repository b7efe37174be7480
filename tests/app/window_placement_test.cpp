#include <gtest/gtest.h>

#include "window_placement.h"

namespace {

struct ParseCase {
    std::string text;
    std::optional<WindowRect> expected;
};

class ParseWindowRectTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseWindowRectTest, ReadsFourIntegersOrNothing)
{
    EXPECT_EQ(ParseWindowRect(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseWindowRectTest,
                         testing::Values(ParseCase{"0 0 0 0", WindowRect{0, 0, 0, 0}},
                                         ParseCase{"10 20 630 470", WindowRect{10, 20, 630, 470}},
                                         ParseCase{"-100 -50 200 300", WindowRect{-100, -50, 200, 300}},
                                         ParseCase{"  1\t2  3 4 trailing", WindowRect{1, 2, 3, 4}},
                                         ParseCase{"1 2 3", std::nullopt},
                                         ParseCase{"", std::nullopt},
                                         ParseCase{"1,2,3,4", std::nullopt},
                                         ParseCase{"a b c d", std::nullopt},
                                         ParseCase{"1 2 3 99999999999", std::nullopt}));

TEST(FormatWindowRect, WritesLeftTopRightBottomSeparatedBySpaces)
{
    EXPECT_EQ(FormatWindowRect({-8, 5, 632, 485}), "-8 5 632 485");
    EXPECT_EQ(ParseWindowRect(FormatWindowRect({-8, 5, 632, 485})), (WindowRect{-8, 5, 632, 485}));
}

struct PlacementCase {
    const char* rule;
    WindowRect rect;
    bool usable;
};

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

// A 1024 x 768 primary screen.
TEST_P(PlacementTest, AStoredRectangleIsUsedOnlyWhenNonEmptyAndReachingIntoTheScreen)
{
    EXPECT_EQ(IsPlacementUsable(GetParam().rect, 1024, 768), GetParam().usable) << GetParam().rule;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PlacementTest,
    testing::Values(PlacementCase{"the default", {0, 0, 0, 0}, false},
                    PlacementCase{"on the screen", {10, 20, 630, 470}, true},
                    PlacementCase{"right equal to left", {100, 20, 100, 470}, false},
                    PlacementCase{"right left of left", {100, 20, 50, 470}, false},
                    PlacementCase{"bottom equal to top", {10, 200, 630, 200}, false},
                    PlacementCase{"bottom above top", {10, 200, 630, 100}, false},
                    PlacementCase{"entirely left of the screen", {-500, 20, 0, 470}, false},
                    PlacementCase{"entirely above the screen", {10, -400, 630, 0}, false},
                    PlacementCase{"starting right of the screen", {1024, 20, 1600, 470}, false},
                    PlacementCase{"starting below the screen", {10, 768, 630, 1000}, false},
                    PlacementCase{"reaching in from the left by a pixel", {-500, 20, 1, 470}, true},
                    PlacementCase{"reaching in from above by a pixel", {10, -400, 630, 1}, true},
                    PlacementCase{"starting on the last column", {1023, 20, 1600, 470}, true},
                    PlacementCase{"starting on the last row", {10, 767, 630, 1000}, true},
                    PlacementCase{"larger than the screen", {-10, -10, 2000, 2000}, true}));

}  // namespace
