// The terminal player's status line: the heard place and time, one level bar per channel where
// the line has room, and the bar for the place in the song.
#include <gtest/gtest.h>

#include <string>

#include "terminal_status.h"

namespace {

PlayStatus Playing(std::uint32_t channels)
{
    PlayStatus s;
    s.bPlaying = true;
    s.nPlayedMs = 12'400;
    s.nDurationS = 90;
    s.nPosition = 3 * 64 + 17;
    s.nPositionEnd = 12 * 64;
    s.nChannels = channels;
    const double levels[] = {0.5, 1.0, 0.0, 0.8};
    for (std::uint32_t c = 0; c < channels; ++c)
        s.levels[c] = levels[c % 4];
    return s;
}

struct LineCase {
    const char* name;
    std::uint32_t channels;
    int width;
    const char* line;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class StatusLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(StatusLineTest, FitsTheWidth)
{
    const std::string line = FormatStatus(Playing(GetParam().channels), GetParam().width);
    EXPECT_EQ(line, GetParam().line);
    EXPECT_LE(static_cast<int>(line.size()), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, StatusLineTest,
    testing::Values(
        LineCase{"no_channels", 0, 60, "playing 0:12 / 1:30  order   3/12  row 17  [####-----------]"},
        LineCase{"four_bars_of_four", 4, 80,
                 "playing 0:12 / 1:30  order   3/12  row 17  ##-- #### ---- ###-  [###-----------]"},
        LineCase{"narrower_bars", 4, 70, "playing 0:12 / 1:30  order   3/12  row 17  #- ## -- ##  [###---------]"},
        LineCase{"one_column_each", 4, 65, "playing 0:12 / 1:30  order   3/12  row 17  # # - #  [###--------]"},
        LineCase{"no_room_for_bars", 4, 60, "playing 0:12 / 1:30  order   3/12  row 17  [####-----------]"},
        LineCase{"too_narrow_for_anything", 4, 30, "playing 0:12 / 1:30  order   3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
