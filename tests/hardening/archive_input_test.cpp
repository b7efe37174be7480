// Hostile archives handed to zorbu-cli: damaged, cut short, bombs, archives nested without end,
// encrypted members and names that climb out of their folder. Each is refused with its reason in
// one line, never crashes or hangs, and nothing is written but what was asked for.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive_builder.h"
#include "hardening_fixture.h"
#include "module_builder.h"
#include "power_cruncher.h"

using hardening::ProcessOptions;
using hardening::ProcessResult;
using hardening::RunProcess;
using hardening::ScratchDir;
using packbuild::Packing;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitLoadFailure = 3;

const std::string kCli = ZORBU_CLI_PATH;

std::vector<std::uint8_t> Song()
{
    modbuild::ModuleBuilder m(4);
    m.SetTitle("archive hardening");
    const int s = m.AddSample(modbuild::Sample::Square("sq", 128, 16).Loop(0, 128));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(s)));
    m.SetCell(0, 16, 0, modbuild::Fx(0xD, 0));
    return m.SetOrders({0}).Bytes();
}

// An archive inside an archive, depth times over, the song at the bottom.
std::vector<std::uint8_t> Nested(int depth)
{
    std::vector<std::uint8_t> bytes = packbuild::Archive(Packing::zip, {{"song.mod", Song()}});
    for (int i = 1; i < depth; ++i)
        bytes = packbuild::Archive(Packing::zip, {{"in.zip", bytes}});
    return bytes;
}

std::string Written(const ScratchDir& d, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    hardening::WriteBytes(d / name, bytes);
    return d / name;
}

struct Refused {
    const char* what;
    std::function<std::string(const ScratchDir&)> make;  // the path to hand over
    const char* cause;
};

const Refused kRefused[] = {
    {"CutZip",
     [](const ScratchDir& d) {
         std::vector<std::uint8_t> b = packbuild::Archive(Packing::zip, {{"song.mod", Song()}});
         b.resize(b.size() / 2);
         return Written(d, "cut.zip", b) + "/song.mod";
     },
     "damaged"},
    {"CutTarXz",
     [](const ScratchDir& d) {
         std::vector<std::uint8_t> b = packbuild::Archive(Packing::tarXz, {{"song.mod", Song()}});
         b.resize(b.size() - 40);
         return Written(d, "cut.tar.xz", b) + "/song.mod";
     },
     "damaged"},
    {"ZipBomb",
     [](const ScratchDir& d) {
         return Written(d, "bomb.zip", packbuild::Archive(Packing::zip, {{"big.mod", std::vector<std::uint8_t>(65 << 20)}})) +
                "/big.mod";
     },
     "too large"},
    {"GzipBomb",
     [](const ScratchDir& d) {
         return Written(d, "bomb.mod.gz", packbuild::Archive(Packing::gzip, {{"x", std::vector<std::uint8_t>(65 << 20)}}));
     },
     "too large"},
    {"NestedTooDeep", [](const ScratchDir& d) { return Written(d, "deep.zip", Nested(12)); }, "nested more than"},
    {"Encrypted",
     [](const ScratchDir& d) {
         return Written(d, "locked.zip", packbuild::Archive(Packing::zip, {{"song.mod", Song()}}, "secret")) +
                "/song.mod";
     },
     "encrypted"},
    {"CrunchedAndCut",
     [](const ScratchDir& d) {
         std::vector<std::uint8_t> b = packbuild::PowerCrunch(Song());
         b.erase(b.begin() + 8, b.begin() + 8 + static_cast<std::ptrdiff_t>(b.size() / 2));
         return Written(d, "cut.pp", b);
     },
     "PowerPacker file damaged"},
    {"MemberOfAPlainFile", [](const ScratchDir& d) { return Written(d, "plain.mod", Song()) + "/inside.mod"; },
     "Not a directory"},
    {"NoModuleInside",
     [](const ScratchDir& d) { return Written(d, "text.zip", packbuild::Archive(Packing::zip, {{"a.txt", {'h', 'i'}}})); },
     "an archive that holds no module"},
};

class RefusedArchiveTest : public testing::TestWithParam<Refused> {};

TEST_P(RefusedArchiveTest, InfoAndRenderSayWhyInOneLineAndWriteNothing)
{
    ScratchDir dir;
    const std::string path = GetParam().make(dir);
    ProcessOptions options;
    options.deadline = std::chrono::seconds(60);
    options.workingDirectory = dir.Path();
    const std::string out = dir / "out.wav";
    for (const auto& args : {std::vector<std::string>{kCli, "info", path},
                             std::vector<std::string>{kCli, "render", path, "-o", out}}) {
        const ProcessResult r = RunProcess(args, options);
        ASSERT_FALSE(r.timedOut) << args[1];
        ASSERT_EQ(r.exitCode, kExitLoadFailure) << args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(GetParam().cause), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(::access(out.c_str(), F_OK), 0) << "render left an output behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, RefusedArchiveTest, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ArchiveNames, NamesThatClimbOutOfTheirFolderAreNamesAndNothingIsWrittenOutside)
{
    ScratchDir dir;
    ASSERT_EQ(::mkdir((dir / "deep").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "deep/cwd").c_str(), 0755), 0);
    const std::string zip = Written(dir, "deep/evil.zip", packbuild::Archive(Packing::zip, {
                                                                                       {"../../up.mod", Song()},
                                                                                       {"/etc/abs.mod", Song()},
                                                                                       {"a/../../../b.mod", Song()},
                                                                                   }));
    ProcessOptions options;
    options.workingDirectory = dir / "deep/cwd";
    const ProcessResult info = RunProcess({kCli, "info", zip}, options);
    ASSERT_EQ(info.exitCode, kExitOk) << info.err;
    EXPECT_NE(info.out.find("File:         " + zip + "/../../up.mod\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("File:         " + zip + "/etc/abs.mod\n"), std::string::npos) << info.out;
    // Rendered without an output name, each lands in the current folder under its own name.
    const ProcessResult render = RunProcess({kCli, "render", zip}, options);
    ASSERT_EQ(render.exitCode, kExitOk) << render.err;
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        made.push_back(std::filesystem::relative(entry.path(), dir.Path()).string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"deep", "deep/cwd", "deep/cwd/abs.wav", "deep/cwd/b.wav",
                                              "deep/cwd/up.wav", "deep/evil.zip"}));
}

TEST(ArchiveNames, AnArchiveOfManyMembersListsPromptly)
{
    std::vector<packbuild::Member> members;
    for (int i = 0; i < 3000; ++i)
        members.push_back({"note" + std::to_string(i) + ".txt", {'x'}});
    members.push_back({"zz/song.mod", Song()});
    ScratchDir dir;
    const std::string zip = Written(dir, "many.zip", packbuild::Archive(Packing::zip, members));
    ProcessOptions options;
    options.deadline = std::chrono::seconds(20);
    const ProcessResult r = RunProcess({kCli, "info", zip}, options);
    ASSERT_EQ(r.exitCode, kExitOk) << r.err;
    EXPECT_NE(r.out.find("archive hardening"), std::string::npos);
}

}  // namespace
