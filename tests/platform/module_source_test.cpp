// Where module bytes come from: files as they stand, members of archives (inside archives too),
// single compressed files and PowerPacker's; what an archive lists for queueing; and the
// refusals, each with its reason, while the rest of an archive still reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_builder.h"
#include "archive_reader.h"
#include "module_source.h"
#include "power_cruncher.h"

namespace {

using packbuild::Packing;

class TempDir {
public:
    TempDir()
    {
        std::string templ = testing::TempDir() + "zorbu-source-XXXXXX";
        m_path = mkdtemp(templ.data());
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream(m_path + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return m_path + "/" + name;
    }
    const std::string& Root() const { return m_path; }

private:
    std::string m_path;
};

// A stand-in for a module: what the probe below takes for one.
std::vector<std::uint8_t> Song(const std::string& tag, std::size_t size = 3000)
{
    std::vector<std::uint8_t> bytes{'S', 'O', 'N', 'G'};
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    // Noise, so that a cut in a compressed stream falls where the test puts it.
    std::uint32_t noise = static_cast<std::uint32_t>(tag.size() + tag[0]);
    while (bytes.size() < size) {
        noise = noise * 1103515245u + 12345u;
        bytes.push_back(static_cast<std::uint8_t>(noise >> 16));
    }
    return bytes;
}

std::vector<std::uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

const ModuleProbe kProbe{4, [](std::span<const std::uint8_t> head, std::uint64_t) {
                             return head.size() >= 4 && std::equal(head.begin(), head.begin() + 4, "SONG");
                         }};

std::string RefusalText(const SourceRefusal& refusal)
{
    return refusal.text ? refusal.text : "";
}

TEST(ModuleSource, PlainFileIsLeftToItsLoadByName)
{
    TempDir dir;
    const std::string song = dir.Write("song.mod", Song("a"));
    const ModuleSource source = ReadModuleSource(song);
    EXPECT_FALSE(source.bUnpacked);
    EXPECT_FALSE(ReadModuleSource(dir.Root() + "/missing.mod").bUnpacked);

    const SourceListing listed = ListModuleSources(song, kProbe);
    EXPECT_FALSE(listed.bArchive);
    EXPECT_EQ(listed.paths, std::vector<std::string>{song});
    EXPECT_TRUE(ListModuleSources(dir.Write("notes.txt", Text("notes")), kProbe).paths.empty());
}

TEST(ModuleSource, ReadsMembersOfEveryPacking)
{
    const std::vector<packbuild::Member> members{
        {"zz.mod", Song("z")}, {"inner/", {}}, {"inner/song.mod", Song("s")}, {"readme.txt", Text("hello")},
        {"a.mod", Song("a")}};
    for (Packing packing : {Packing::zip, Packing::sevenZip, Packing::tarXz, Packing::tarGz, Packing::tarZstd}) {
        SCOPED_TRACE(static_cast<int>(packing));
        TempDir dir;
        const std::string archive = dir.Write("pack", packbuild::Archive(packing, members));

        const ModuleSource source = ReadModuleSource(archive + "/inner/song.mod");
        EXPECT_TRUE(source.bUnpacked);
        EXPECT_FALSE(source.refusal) << RefusalText(source.refusal);
        EXPECT_EQ(source.bytes, Song("s"));
        EXPECT_FALSE(source.bCrunched);

        const SourceListing listed = ListModuleSources(archive, kProbe);
        EXPECT_TRUE(listed.bArchive);
        EXPECT_TRUE(listed.refusals.empty());
        EXPECT_EQ(listed.paths,
                  (std::vector<std::string>{archive + "/a.mod", archive + "/inner/song.mod", archive + "/zz.mod"}));
    }
}

TEST(ModuleSource, SingleCompressedFileIsTheFileItHolds)
{
    for (Packing packing : {Packing::gzip, Packing::bzip2, Packing::xz}) {
        SCOPED_TRACE(static_cast<int>(packing));
        TempDir dir;
        const std::string file = dir.Write("song.mod.z", packbuild::Archive(packing, {{"song.mod", Song("g")}}));
        const ModuleSource source = ReadModuleSource(file);
        EXPECT_TRUE(source.bUnpacked);
        EXPECT_EQ(source.bytes, Song("g"));
        const SourceListing listed = ListModuleSources(file, kProbe);
        EXPECT_FALSE(listed.bArchive);
        EXPECT_EQ(listed.paths, std::vector<std::string>{file});
    }
}

TEST(ModuleSource, ArchivesInsideArchivesAndCrunchedMembers)
{
    const std::vector<std::uint8_t> inner = packbuild::Archive(
        Packing::sevenZip, {{"deep/b.mod", Song("b")}, {"c.mod.gz", packbuild::Archive(Packing::gzip, {{"c", Song("c")}})}});
    const std::vector<std::uint8_t> outer = packbuild::Archive(
        Packing::zip, {{"inner.7z", inner}, {"pp.mod", packbuild::PowerCrunch(Song("p"))}, {"a.mod", Song("a")}});
    TempDir dir;
    const std::string file = dir.Write("outer.zip", outer);

    struct Case {
        std::string member;
        std::vector<std::uint8_t> bytes;
        bool crunched;
    } cases[] = {
        {"inner.7z/deep/b.mod", Song("b"), false},
        {"inner.7z/c.mod.gz", Song("c"), false},
        {"pp.mod", Song("p"), true},
        {"a.mod", Song("a"), false},
    };
    for (const Case& c : cases) {
        const ModuleSource source = ReadModuleSource(file + "/" + c.member);
        EXPECT_FALSE(source.refusal) << c.member << ": " << RefusalText(source.refusal);
        EXPECT_EQ(source.bytes, c.bytes) << c.member;
        EXPECT_EQ(source.bCrunched, c.crunched) << c.member;
    }
    const SourceListing listed = ListModuleSources(file, kProbe);
    EXPECT_EQ(listed.paths, (std::vector<std::string>{file + "/a.mod", file + "/inner.7z/c.mod.gz",
                                                      file + "/inner.7z/deep/b.mod", file + "/pp.mod"}));
}

TEST(ModuleSource, RefusalsNameTheirReason)
{
    TempDir dir;
    const std::string zip = dir.Write("a.zip", packbuild::Archive(Packing::zip, {{"a.mod", Song("a")}}));
    const std::string gz = dir.Write("a.tar.gz", packbuild::Archive(Packing::tarGz, {{"a.mod", Song("a")}}));
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {zip, "an archive, not a module"},
        {zip + "/b.mod", "no member"},
        {gz + "/b.mod", "no member"},
        {zip + "/a.mod/x", "no member"},
        {dir.Write("cut.zip", std::vector<std::uint8_t>{'P', 'K', 3, 4, 1, 2}), "damaged"},
        {dir.Write("px.mod", Text("PX20\x01\x02\x09\x09\x09\x09 rest")), "PX20"},
    };
    for (const Case& c : cases) {
        const ModuleSource source = ReadModuleSource(c.path);
        EXPECT_TRUE(source.bUnpacked) << c.path;
        EXPECT_TRUE(source.bytes.empty()) << c.path;
        EXPECT_NE(RefusalText(source.refusal).find(c.reason), std::string::npos)
            << c.path << ": " << RefusalText(source.refusal);
    }
}

TEST(ModuleSource, EncryptedMemberIsRefusedAndTheRestStillReads)
{
    TempDir dir;
    const std::string file = dir.Write(
        "locked.zip", packbuild::Archive(Packing::zip, {{"a.mod", Song("a")}, {"b.mod", Song("b")}}, "secret"));
    const ModuleSource locked = ReadModuleSource(file + "/a.mod");
    EXPECT_NE(RefusalText(locked.refusal).find("encrypted"), std::string::npos) << RefusalText(locked.refusal);

    const std::vector<std::uint8_t> mixed = packbuild::Archive(
        Packing::zip, {{"locked.zip", packbuild::Archive(Packing::zip, {{"x.mod", Song("x")}}, "secret")},
                       {"open.mod", Song("o")}});
    const std::string outer = dir.Write("mixed.zip", mixed);
    const SourceListing listed = ListModuleSources(outer, kProbe);
    EXPECT_EQ(listed.paths, std::vector<std::string>{outer + "/open.mod"});
    ASSERT_EQ(listed.refusals.size(), 1u);
    EXPECT_EQ(listed.refusals[0].first, outer + "/locked.zip/x.mod");
    EXPECT_EQ(ReadModuleSource(outer + "/open.mod").bytes, Song("o"));
}

TEST(ModuleSource, DamagedArchiveKeepsWhatCameBeforeTheDamage)
{
    // Members past what the reader looks ahead at the start, so that the damage comes later.
    const std::vector<packbuild::Member> members{
        {"a.mod", Song("a", 200000)}, {"b.mod", Song("b", 200000)}, {"c.mod", Song("c", 200000)}};
    TempDir dir;
    // A gzip'd tar cut short in its second member: the listing, which reads heads only, gets as
    // far as that member's head and tells the damage once, for the archive; the first member
    // reads whole, the second and third do not.
    std::vector<std::uint8_t> tar = packbuild::Archive(Packing::tarGz, members);
    tar.resize(tar.size() / 2);
    const std::string cut = dir.Write("cut.tar.gz", tar);
    SourceListing listed = ListModuleSources(cut, kProbe);
    EXPECT_EQ(listed.paths, (std::vector<std::string>{cut + "/a.mod", cut + "/b.mod"}));
    ASSERT_EQ(listed.refusals.size(), 1u);
    EXPECT_EQ(listed.refusals[0].first, cut);
    EXPECT_EQ(ReadModuleSource(cut + "/a.mod").bytes, Song("a", 200000));
    EXPECT_TRUE(ReadModuleSource(cut + "/b.mod").refusal);
    EXPECT_TRUE(ReadModuleSource(cut + "/c.mod").refusal);

    // A zip with one member's data spoilt: that member is refused when it is read, the others
    // read as ever.
    std::vector<std::uint8_t> zip = packbuild::Archive(Packing::zip, members);
    for (std::size_t i = 0; i < 64; ++i)
        zip[300000 + i] ^= 0x5a;
    const std::string spoilt = dir.Write("spoilt.zip", zip);
    listed = ListModuleSources(spoilt, kProbe);
    EXPECT_EQ(listed.paths.size(), 3u);
    EXPECT_NE(RefusalText(ReadModuleSource(spoilt + "/b.mod").refusal).find("damaged"), std::string::npos);
    EXPECT_TRUE(ReadModuleSource(spoilt + "/b.mod").refusal);
    EXPECT_EQ(ReadModuleSource(spoilt + "/c.mod").bytes, Song("c", 200000));
}

TEST(ModuleSource, NamesAreNamesNeverPaths)
{
    TempDir dir;
    std::filesystem::create_directory(dir.Root() + "/in");
    const std::string file = dir.Write(
        "in/evil.zip", packbuild::Archive(Packing::zip, {{"../../x.mod", Song("x")}, {"/abs.mod", Song("y")}}));
    const SourceListing listed = ListModuleSources(file, kProbe);
    EXPECT_EQ(listed.paths, (std::vector<std::string>{file + "/../../x.mod", file + "/abs.mod"}));
    EXPECT_EQ(ReadModuleSource(file + "/../../x.mod").bytes, Song("x"));
    EXPECT_EQ(ReadModuleSource(file + "/abs.mod").bytes, Song("y"));
    EXPECT_FALSE(std::filesystem::exists(dir.Root() + "/x.mod"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.Root()).parent_path() / "x.mod"));
}

TEST(ModuleSource, MemberBeyondTheLimitIsRefusedUnread)
{
    // Zeros pack to almost nothing: a bomb, in a zip (its size stated) and gzip'd (unstated).
    const std::vector<std::uint8_t> huge(kMemberBytesMost + 1, 0);
    TempDir dir;
    const std::string zip = dir.Write("bomb.zip", packbuild::Archive(Packing::zip, {{"big.mod", huge}, {"a.mod", Song("a")}}));
    const std::string gz = dir.Write("bomb.gz", packbuild::Archive(Packing::gzip, {{"big.mod", huge}}));
    for (const std::string& path : {zip + "/big.mod", gz}) {
        const ModuleSource source = ReadModuleSource(path);
        EXPECT_TRUE(source.bytes.empty()) << path;
        EXPECT_NE(RefusalText(source.refusal).find("too large"), std::string::npos) << RefusalText(source.refusal);
    }
    EXPECT_EQ(ReadModuleSource(zip + "/a.mod").bytes, Song("a"));
    const std::vector<std::uint8_t> fits(kMemberBytesMost - 10, 0);
    EXPECT_EQ(ReadModuleSource(dir.Write("fits.gz", packbuild::Archive(Packing::gzip, {{"f", fits}}))).bytes.size(),
              fits.size());
}

}  // namespace
