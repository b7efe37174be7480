// The frame a later start sends over the local socket: whole, cut short, or not a frame at all.
#include <gtest/gtest.h>

#include "instance_message.h"

namespace {

TEST(InstanceMessage, APathListComesBackWholeWhateverItsBytes)
{
    const QByteArrayList paths = {"/music/a.mod", QByteArray("/odd\n\xff\0name", 12), ""};
    const QByteArray frame = EncodeInstanceMessage(paths);
    qsizetype consumed = 0;
    bool invalid = true;
    const std::optional<QByteArrayList> back = DecodeInstanceMessage(frame + "next", consumed, invalid);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, paths);
    EXPECT_EQ(consumed, frame.size());
    EXPECT_FALSE(invalid);
}

TEST(InstanceMessage, AFrameCutShortWaitsForTheRest)
{
    const QByteArray frame = EncodeInstanceMessage({"/a.mod", "/b.mod"});
    for (qsizetype n = 0; n < frame.size(); ++n) {
        qsizetype consumed = -1;
        bool invalid = true;
        EXPECT_FALSE(DecodeInstanceMessage(frame.left(n), consumed, invalid).has_value()) << n;
        EXPECT_FALSE(invalid) << n;
        EXPECT_EQ(consumed, 0) << n;
    }
}

TEST(InstanceMessage, BytesThatCanNeverBeAFrameAreRefused)
{
    qsizetype consumed = 0;
    bool invalid = false;
    // A length beyond the bound: no use waiting for it.
    EXPECT_FALSE(DecodeInstanceMessage(QByteArray("\x7f\xff\xff\xff", 4), consumed, invalid).has_value());
    EXPECT_TRUE(invalid);
    // A body of the right length that is not a list of paths.
    QByteArray garbage("\x00\x00\x00\x08"
                       "ABCDEFGH",
        12);
    EXPECT_FALSE(DecodeInstanceMessage(garbage, consumed, invalid).has_value());
    EXPECT_TRUE(invalid);
    // Counts and lengths far beyond the bytes there are: nothing is made of them.
    const QByteArray huge[]
        = {QByteArray("ZRB1\xff\xff\xff\xff", 8), QByteArray("ZRB1\x00\x00\x00\x01\x7f\xff\xff\xff", 12)};
    for (const QByteArray& body : huge) {
        QByteArray frame("\x00\x00\x00", 3);
        frame.append(static_cast<char>(body.size()));
        EXPECT_FALSE(DecodeInstanceMessage(frame + body, consumed, invalid).has_value());
        EXPECT_TRUE(invalid);
    }
    // A good frame with bytes left over inside its body.
    QByteArray frame = EncodeInstanceMessage({"/a.mod"});
    frame[3] = static_cast<char>(frame[3] + 1);
    frame.append('x');
    EXPECT_FALSE(DecodeInstanceMessage(frame, consumed, invalid).has_value());
    EXPECT_TRUE(invalid);
}

TEST(InstanceMessage, AFrameBeyondTheBoundsIsRefusedAtOnce)
{
    qsizetype consumed = 0;
    bool invalid = false;
    // Only its length has come: it is refused without waiting for the 16 MB it announces.
    EXPECT_FALSE(DecodeInstanceMessage(QByteArray("\x01\x00\x00\x00", 4), consumed, invalid).has_value());
    EXPECT_TRUE(invalid);
    const QByteArrayList tooMany(kMaxInstancePaths + 1, QByteArray("/a"));
    EXPECT_FALSE(DecodeInstanceMessage(EncodeInstanceMessage(tooMany), consumed, invalid).has_value());
    EXPECT_TRUE(invalid);
    const QByteArray tooLong(kMaxInstancePathBytes + 1, 'a');
    EXPECT_FALSE(DecodeInstanceMessage(EncodeInstanceMessage({tooLong}), consumed, invalid).has_value());
    EXPECT_TRUE(invalid);
    EXPECT_FALSE(IsInstancePathList(tooMany));
    EXPECT_FALSE(IsInstancePathList({"/a", tooLong}));
    EXPECT_TRUE(IsInstancePathList({QByteArray(kMaxInstancePathBytes, 'a')}));
}

struct BatchCase {
    const char* name;
    int paths;
    int pathBytes;
    std::vector<int> batchSizes;
};

class InstanceMessageBatches : public testing::TestWithParam<BatchCase> { };

TEST_P(InstanceMessageBatches, CarryEveryPathInOrderWithinTheBounds)
{
    QByteArrayList paths;
    for (int i = 0; i < GetParam().paths; ++i)
        paths.append(QByteArray::number(i).leftJustified(GetParam().pathBytes, 'x'));
    const std::vector<QByteArrayList> batches = ::InstanceMessageBatches(paths);
    std::vector<int> sizes;
    QByteArrayList joined;
    for (const QByteArrayList& batch : batches) {
        sizes.push_back(static_cast<int>(batch.size()));
        joined += batch;
        const QByteArray frame = EncodeInstanceMessage(batch);
        qsizetype consumed = 0;
        bool invalid = true;
        EXPECT_EQ(DecodeInstanceMessage(frame, consumed, invalid), batch) << "a batch beyond the bounds";
    }
    EXPECT_EQ(sizes, GetParam().batchSizes);
    EXPECT_EQ(joined, paths);
}

INSTANTIATE_TEST_SUITE_P(Lists, InstanceMessageBatches,
    testing::Values(BatchCase{"NoneIsOneEmptyMessage", 0, 0, {0}}, BatchCase{"AFewInOne", 3, 20, {3}},
        BatchCase{"ByCount", 2500, 20, {1024, 1024, 452}},
        // 4100 bytes each: 255 of them fill a mebibyte.
        BatchCase{"ByBytes", 300, 4096, {255, 45}}),
    [](const testing::TestParamInfo<BatchCase>& info) { return info.param.name; });

} // namespace
