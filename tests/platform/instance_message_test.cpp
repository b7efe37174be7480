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
    QByteArray garbage("\x00\x00\x00\x08" "ABCDEFGH", 12);
    EXPECT_FALSE(DecodeInstanceMessage(garbage, consumed, invalid).has_value());
    EXPECT_TRUE(invalid);
    // Counts and lengths far beyond the bytes there are: nothing is made of them.
    const QByteArray huge[] = {QByteArray("ZRB1\xff\xff\xff\xff", 8),
                               QByteArray("ZRB1\x00\x00\x00\x01\x7f\xff\xff\xff", 12)};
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

}  // namespace
