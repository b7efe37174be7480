#include <gtest/gtest.h>

#include "uri_list.h"

namespace {

struct UriListCase {
    const char* what;
    QByteArray list;
    QByteArrayList files;
};

const UriListCase kUriLists[] = {
    {"PlainPath", "file:///music/song.mod\r\n", {"/music/song.mod"}},
    {"PercentEscapesBecomeBytes", "file:///m/my%20song%25.mod", {"/m/my song%.mod"}},
    {"BytesThatAreNotUtf8", "file:///m/caf%E9-%FF%FE.mod\r\n", {"/m/caf\xE9-\xFF\xFE.mod"}},
    {"EscapedNewlineInAName", "file:///m/two%0Alines.mod", {"/m/two\nlines.mod"}},
    {"SeveralInOrderWithCommentsAndBlankLines",
     "# from a file manager\r\nfile:///a.mod\r\n\r\nfile:///b.mod\n",
     {"/a.mod", "/b.mod"}},
    {"LocalhostAndSchemeInCapitals", "FILE://LocalHost/m/x.mod", {"/m/x.mod"}},
    {"SingleSlashForm", "file:/m/x.mod", {"/m/x.mod"}},
    {"QueryAndFragmentAreNotThePath", "file:///m/x.mod?y#z\r\nfile:///m/%3F%23.mod", {"/m/x.mod", "/m/?#.mod"}},
    {"OtherHostIsNotAFileHere", "file://server/share/x.mod", {}},
    {"OtherSchemes", "https://example.org/x.mod\r\nsmb://server/x.mod", {}},
    {"RelativeOrEmptyPaths", "file:x.mod\r\nfile://\r\nfile:", {}},
    {"EscapedNulByte", "file:///m/a%00b.mod", {}},
    {"Empty", "", {}},
};

class UriListTest : public testing::TestWithParam<UriListCase> {};

TEST_P(UriListTest, GivesTheLocalFilesAsTheirBytes)
{
    EXPECT_EQ(LocalFilesInUriList(GetParam().list), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(Lists, UriListTest, testing::ValuesIn(kUriLists),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
