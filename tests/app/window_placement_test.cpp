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

const std::vector<WindowRect> kOneScreen{{0, 0, 1024, 768}};
// A second screen to the right of the first, larger and lower.
const std::vector<WindowRect> kTwoScreens{{0, 0, 1024, 768}, {1024, 100, 2944, 1180}};

// A 1024 x 768 primary screen.
TEST_P(PlacementTest, AStoredRectangleIsUsedOnlyWhenNonEmptyAndReachingIntoTheScreen)
{
    EXPECT_EQ(IsPlacementUsable(GetParam().rect, kOneScreen), GetParam().usable) << GetParam().rule;
}

TEST(Placement, AnyScreenCountsNotOnlyThePrimaryOne)
{
    EXPECT_TRUE(IsPlacementUsable({1500, 200, 2100, 700}, kTwoScreens));
    EXPECT_FALSE(IsPlacementUsable({1500, 200, 2100, 700}, kOneScreen)) << "the second screen has gone";
    EXPECT_FALSE(IsPlacementUsable({10, 20, 630, 470}, {}));
}

struct ReachCase {
    const char* what;
    std::vector<WindowRect> screens;
    WindowRect stored;
    WindowRect placed;
};

class TitleBarTest : public testing::TestWithParam<ReachCase> {};

TEST_P(TitleBarTest, AWindowWhoseTitleBarIsOutOfReachMovesOntoTheNearestScreen)
{
    EXPECT_EQ(KeepTitleBarReachable(GetParam().stored, GetParam().screens), GetParam().placed) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleBarTest,
    testing::Values(ReachCase{"on the screen", kOneScreen, {10, 20, 630, 470}, {10, 20, 630, 470}},
                    ReachCase{"partly off to the right and below, title bar on", kOneScreen, {500, 400, 1500, 1200},
                              {500, 400, 1500, 1200}},
                    ReachCase{"title bar above the screen", kOneScreen, {-100, -50, 200, 300}, {0, 0, 300, 350}},
                    ReachCase{"enough of the title bar on the left edge", kOneScreen, {-500, 20, 100, 470},
                              {-500, 20, 100, 470}},
                    ReachCase{"too little of it on the left edge", kOneScreen, {-500, 20, 40, 470}, {0, 20, 540, 470}},
                    ReachCase{"title bar below the screen's bottom", kOneScreen, {10, 750, 630, 1000}, {10, 518, 630, 768}},
                    ReachCase{"larger than the screen", kOneScreen, {-10, -10, 2000, 2000}, {0, 0, 1024, 768}},
                    ReachCase{"on the second screen", kTwoScreens, {1500, 200, 2100, 700}, {1500, 200, 2100, 700}},
                    ReachCase{"above the second screen, which is lower", kTwoScreens, {1500, 50, 2100, 700},
                              {1500, 100, 2100, 750}},
                    ReachCase{"off the far right", kTwoScreens, {2900, 200, 3500, 700}, {2344, 200, 2944, 700}},
                    ReachCase{"far wider than the screens, title bar on", kOneScreen, {0, 0, 962151, 484},
                              {0, 0, 2048, 484}},
                    ReachCase{"far taller than the screens, title bar on", kTwoScreens, {10, 100, 630, 900000},
                              {10, 100, 630, 2460}},
                    ReachCase{"no screens known", {}, {-100, -50, 200, 300}, {-100, -50, 200, 300}}));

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
