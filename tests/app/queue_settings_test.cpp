// How queued paths are written in the settings file: as they are, but for the bytes a line of
// the file cannot hold.
#include <gtest/gtest.h>

#include "queue_settings.h"

namespace {

struct EscapeCase {
    const char* what;
    QByteArray path;
    QByteArray stored;
};

class QueuePathEscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(QueuePathEscapeTest, StoresWhatALineCannotHoldAsPercentEscapesAndReadsItBack)
{
    EXPECT_EQ(EscapeQueuePath(GetParam().path).toStdString(), GetParam().stored.toStdString());
    EXPECT_EQ(UnescapeQueuePath(GetParam().stored).toStdString(), GetParam().path.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, QueuePathEscapeTest,
    testing::Values(EscapeCase{"Plain", "/music/Space Debris.mod", "/music/Space Debris.mod"},
                    EscapeCase{"Percent", "/music/100%.mod", "/music/100%25.mod"},
                    EscapeCase{"LineBreaks", "/a\nb\rc", "/a%0Ab%0Dc"},
                    EscapeCase{"BlanksAtTheEnds", " /a b ", "%20/a b%20"},
                    EscapeCase{"Tab", "/a\tb", "/a%09b"},
                    EscapeCase{"NotValidText", "/\xff\xfe.mod", "/\xff\xfe.mod"},
                    EscapeCase{"Delete", "/a\x7f", "/a%7F"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(QueuePathEscape, APercentSignNotFollowedByTwoHexDigitsIsKeptAsItIs)
{
    EXPECT_EQ(UnescapeQueuePath("/a%zz%4").toStdString(), "/a%zz%4");
    EXPECT_EQ(UnescapeQueuePath("/a%4a").toStdString(), "/aJ");
    EXPECT_EQ(UnescapeQueuePath("%").toStdString(), "%");
}

}  // namespace
