#include "byte_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteReader, ReadsLittleEndianAndFailsPastTheEndWithZeros)
{
    const std::uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 'A', 'b', ' ', 0};
    tracker::ByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.U32(), 0x12345678u);
    EXPECT_EQ(r.Text(4), "Ab");
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(r.U16(), 0);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.Span(1), nullptr);
}

TEST(ByteReader, SeekPastTheEndFailsAndSpanGivesTheBytesInPlace)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    tracker::ByteReader r(bytes, sizeof bytes);
    const std::uint8_t* span = r.Span(2);
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(span[1], 2);
    r.Seek(4);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.U8(), 0);
}

}  // namespace
