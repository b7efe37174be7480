// Modules in archives, compressed and crunched files, named on the command line: info describes
// an archive's modules, each command takes a member by its name inside the archive, and what it
// renders is what the unpacked file renders, byte for byte.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive_builder.h"
#include "cli_fixtures.h"
#include "cli_runner.h"
#include "power_cruncher.h"

namespace {

using packbuild::Packing;

// Holds one song in two forms, its bytes for packing into archives and an unpacked file on disk as
// the reference.
class ArchiveCli : public testing::Test {
protected:
    void SetUp() override
    {
        song = BusySong().Bytes();
        plain = dir.File("song.mod");
        ASSERT_TRUE(WriteFileBytes(plain, song));
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    // Renders through the command line and returns the bytes of the output file. A failed run is
    // reported with its input but doesn't end the test, so the remaining inputs are still tried.
    std::vector<std::uint8_t> Render(const std::string& input, const std::string& output)
    {
        const CliResult r = RunCli({"render", input, "-o", dir.File(output)});
        EXPECT_EQ(r.exitCode, 0) << input << ": " << r.err;
        return ReadFileBytes(dir.File(output));
    }

    ScratchDir dir;
    std::vector<std::uint8_t> song;
    std::string plain;
};

TEST_F(ArchiveCli, MembersRenderAsTheUnpackedFileDoes)
{
    const std::vector<std::uint8_t> expected = Render(plain, "plain.wav");
    // An archive to be put inside another one, so that a single path has to lead through both.
    const std::vector<std::uint8_t> inner = packbuild::Archive(Packing::tarXz, {{"deep/song.mod", song}});
    const std::string zip = Write("pack.zip", packbuild::Archive(Packing::zip, {{"inner/song.mod", song},
                                                                             {"nested.tar.xz", inner},
                                                                             {"crunched.mod", packbuild::PowerCrunch(song)}}));
    const std::string gz = Write("song.mod.gz", packbuild::Archive(Packing::gzip, {{"song.mod", song}}));
    const std::string sevenZip = Write("pack.7z", packbuild::Archive(Packing::sevenZip, {{"song.mod", song}}));
    // A member's path goes on after the archive's own name, and through a nested archive in the
    // same way. The gzip file is named without a member, as it holds just the one song.
    const std::string inputs[] = {zip + "/inner/song.mod", zip + "/nested.tar.xz/deep/song.mod",
                                  zip + "/crunched.mod", gz, sevenZip + "/song.mod"};
    // Numbers the outputs out0.wav to out4.wav, so that no comparison can read the file of an
    // earlier render.
    int n = 0;
    for (const std::string& input : inputs)
        EXPECT_EQ(Render(input, "out" + std::to_string(n++) + ".wav"), expected) << input;
}

TEST_F(ArchiveCli, InfoDescribesAnArchivesModulesInNameOrderAndSaysWhatWasCrunched)
{
    // b.mod is packed before a.mod, so finding a.mod first in the output shows sorting by name and
    // not the archive's order.
    const std::string zip = Write("pack.zip", packbuild::Archive(Packing::zip, {{"b.mod", packbuild::PowerCrunch(song)},
                                                                             {"readme.txt", {'h', 'i'}},
                                                                             {"a.mod", song}}));
    const CliResult r = RunCli({"info", zip});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::size_t a = r.out.find("File:         " + zip + "/a.mod\n");
    const std::size_t b = r.out.find("File:         " + zip + "/b.mod\n");
    // npos is the largest value, so without these two checks a missing b.mod would satisfy the
    // order check below.
    ASSERT_NE(a, std::string::npos) << r.out;
    ASSERT_NE(b, std::string::npos) << r.out;
    EXPECT_LT(a, b);
    // The first "Crunched:" of the whole output has to be the one that follows b.mod's heading,
    // which means that a.mod, stored plain, has no such line.
    EXPECT_EQ(r.out.find("Crunched:"), r.out.find("Crunched:     PowerPacker (PP20), decrunched\n", b));
    // A member that isn't a module is passed over without a word, and the exit code stays 0.
    EXPECT_EQ(r.out.find("readme"), std::string::npos);

    const CliResult json = RunCli({"info", "--json", zip + "/b.mod"});
    EXPECT_NE(json.out.find("\"crunched\": true,"), std::string::npos) << json.out;
    // JSON carries the field for a plain file as well, as false, where the text form leaves the
    // line out.
    EXPECT_NE(RunCli({"info", "--json", plain}).out.find("\"crunched\": false,"), std::string::npos);
}

TEST_F(ArchiveCli, RefusalsNameTheMemberAndTheRestStillPlays)
{
    const std::string zip = Write("pack.zip", packbuild::Archive(Packing::zip, {{"a.mod", song}}));
    // The password is on the inner archive alone: the outer one opens, and the refusal comes from
    // x.mod two levels down.
    const std::string locked = Write(
        "locked.zip", packbuild::Archive(
                          Packing::zip, {{"inner.zip", packbuild::Archive(Packing::zip, {{"x.mod", song}}, "pw")}}));
    // The message is a part of the error output to look for, not the whole of it.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"info", zip + "/missing.mod"}, 3, zip + "/missing.mod: no member missing.mod in the archive"},
        {{"info", zip + "/missing.mod", zip + "/a.mod"}, 3, "no member missing.mod"},
        {{"info", locked + "/inner.zip/x.mod"}, 3, "encrypted: x.mod needs a password"},
        {{"info", Write("px.mod", {'P', 'X', '2', '0', 1, 2, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0})}, 3, "(PX20)"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The same arguments as the second case, run again for the normal output: the missing member
    // comes first, and a.mod after it is described all the same, although the exit code is 3.
    const CliResult both = RunCli({"info", zip + "/missing.mod", zip + "/a.mod"});
    EXPECT_NE(both.out.find("File:         " + zip + "/a.mod"), std::string::npos);
}

}  // namespace
