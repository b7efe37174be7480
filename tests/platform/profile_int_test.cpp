// How a profile value's text reads as an integer, one row per rule.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "profile_int.h"

namespace {

struct IntCase {
    const char* text;
    int expected;
    const char* rule;
};

const IntCase kIntCases[] = {
    {"4", 4, "decimal text"},
    {"0", 0, "zero"},
    {"2147483647", INT_MAX, "largest int"},
    {"102abc", 102, "trailing garbage ignored"},
    {"17 ", 17, "trailing blank ignored"},
    {"  12", 12, "leading spaces skipped"},
    {"\t12", 12, "leading tab skipped"},
    {"+7", 7, "plus sign"},
    {"-1", 0, "negative gives zero"},
    {"-2147483648", 0, "most negative gives zero"},
    {"-99999999999999999999", 0, "negative overflow gives zero"},
    {"-0", 0, "minus zero"},
    {"", 0, "empty text is zero"},
    {"abc", 0, "no digits is zero"},
    {"+", 0, "sign alone"},
    {"- 5", 0, "blank between sign and digits"},
    {"--5", 0, "two signs"},
    {"0x1F", 0, "no hexadecimal"},
    {"1e3", 1, "no exponent"},
    {"3.9", 3, "no fraction"},
    {"0009", 9, "leading zeros"},
    {"2147483648", INT_MAX, "one past int saturates"},
    {"99999999999999999999999999999999", INT_MAX, "huge saturates"},
    {"00000000000000000000000000000042", 42, "many leading zeros are not overflow"},
    {"\xd9\xa1\xd9\xa2", 0, "non-ASCII digits do not count"},
    {"12\xff", 12, "binary byte after digits"},
};

class ProfileIntRule : public testing::TestWithParam<IntCase> {};

TEST_P(ProfileIntRule, ReadsTheLeadingDecimalPart)
{
    EXPECT_EQ(ParseProfileInt(GetParam().text), GetParam().expected) << GetParam().rule;
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileIntRule, testing::ValuesIn(kIntCases));

}  // namespace
