// Playlist files: what a line of one names, and the list written for a queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "playlist.h"

namespace {

using Paths = std::vector<std::string>;

struct EntriesCase {
    const char* name;
    std::string text;
    Paths expected;
};

class PlaylistEntriesTest : public testing::TestWithParam<EntriesCase> { };

TEST_P(PlaylistEntriesTest, EachLineNamesAFileFromTheListsFolder)
{
    EXPECT_EQ(PlaylistEntries(GetParam().text, "/music/list"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, PlaylistEntriesTest,
    testing::Values(EntriesCase{"relative_and_absolute", "a.mod\n/srv/b.mod\n../c.mod\n",
                        {"/music/list/a.mod", "/srv/b.mod", "/music/c.mod"}},
        EntriesCase{"comments_and_blanks", "#EXTM3U\n#EXTINF:12,Song\n\n  a.mod  \n", {"/music/list/a.mod"}},
        EntriesCase{"crlf_and_no_last_break", "a.mod\r\nb.mod", {"/music/list/a.mod", "/music/list/b.mod"}},
        EntriesCase{"byte_order_mark",
            "\xEF\xBB\xBF"
            "a.mod\n",
            {"/music/list/a.mod"}},
        EntriesCase{"file_url_escaped", "file:///srv/my%20song.mod\nfile://localhost/srv/x.mod\n",
            {"/srv/my song.mod", "/srv/x.mod"}},
        EntriesCase{"bad_escape_kept", "file:///srv/100%.mod\n", {"/srv/100%.mod"}}, EntriesCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaylistText, BesideOrBelowTheListIsRelativeAndElsewhereAbsolute)
{
    const Paths paths{
        "/music/list/a.mod", "/music/list/sub/b.mod", "/srv/c.mod", "/music/list/#d.mod", "/music/list/bad\nname.mod"};
    const std::string text = PlaylistText(paths, "/music/list");
    EXPECT_EQ(text, "#EXTM3U\na.mod\nsub/b.mod\n/srv/c.mod\n./#d.mod\n");
    // Read back from where it was written: the same files, less the name no line can hold.
    EXPECT_EQ(PlaylistEntries(text, "/music/list"), (Paths{paths[0], paths[1], paths[2], paths[3]}));
}

TEST(PlaylistNames, AreM3uAndM3u8InAnyCase)
{
    for (const char* yes : {"a.m3u", "a.M3U8", "/x/list.m3u8"})
        EXPECT_TRUE(IsPlaylistName(yes)) << yes;
    for (const char* no : {"a.mod", "m3u", "a.m3u.mod", "a.m3u9"})
        EXPECT_FALSE(IsPlaylistName(no)) << no;
}

TEST(ReadPlaylist, ReadsAFileAndSaysWhyNotWhenItCannot)
{
    const std::string folder = testing::TempDir() + "playlist_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/list.m3u8") << "#EXTM3U\none.mod\n";
    std::string error;
    const auto entries = ReadPlaylist(folder + "/list.m3u8", error);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, (Paths{folder + "/one.mod"}));
    EXPECT_FALSE(ReadPlaylist(folder + "/missing.m3u", error).has_value());
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(folder);
}

} // namespace
