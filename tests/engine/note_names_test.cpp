// Notes by the names trackers give them, from the periods cells hold.
#include <gtest/gtest.h>

#include <string>

#include "mod_format.h"

namespace {

struct NoteCase {
    std::uint32_t period;
    const char* name;
};

class NoteNameTest : public testing::TestWithParam<NoteCase> {};

TEST_P(NoteNameTest, IsThatOfTheNearestNote)
{
    EXPECT_EQ(std::string(modformat::NameOfPeriod(GetParam().period).text), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Periods, NoteNameTest,
                         testing::Values(NoteCase{0, "---"}, NoteCase{856, "C-1"}, NoteCase{808, "C#1"},
                                         NoteCase{428, "C-2"}, NoteCase{453, "B-1"}, NoteCase{214, "C-3"},
                                         NoteCase{113, "B-3"}, NoteCase{431, "C-2"}, NoteCase{410, "C#2"},
                                         NoteCase{4000, "C-1"}, NoteCase{20, "B-3"}),
                         [](const auto& info) { return "period_" + std::to_string(info.param.period); });

TEST(NoteNames, EveryNoteOfTheTableIsItsOwnNameAndTheTableFallsFromLowToHigh)
{
    for (std::uint32_t n = 0; n < modformat::kNotes; ++n) {
        EXPECT_EQ(modformat::NoteOfPeriod(modformat::kNotePeriods[n]), static_cast<int>(n));
        if (n > 0) {
            EXPECT_LT(modformat::kNotePeriods[n], modformat::kNotePeriods[n - 1]);
        }
    }
}

}  // namespace
