// The songs of one module on the command line: info lists them, --subsong picks one for info,
// render and trace, and a number past the last is refused for that file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace {

using modbuild::Fx;
using modbuild::Note;

// Three tunes in one order list: orders 0-1 and 2-3 loop on themselves, order 4 ends the song.
std::vector<std::uint8_t> ThreeTunes()
{
    modbuild::ModuleBuilder m(4);
    const auto s = static_cast<std::uint8_t>(m.AddSample(modbuild::Sample::Square("s", 64, 8)));
    for (unsigned p = 0; p < 5; ++p)
        m.SetCell(p, 0, 0, Note(static_cast<std::uint16_t>(428 - 20 * p), s));
    m.SetCell(1, 63, 1, Fx(0xB, 0));
    m.SetCell(3, 63, 1, Fx(0xB, 2));
    m.SetCell(4, 0, 2, Fx(0xF, 3));
    return m.SetOrders({0, 1, 2, 3, 4}).Bytes();
}

class SubsongCli : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(WriteFileBytes(path, ThreeTunes())); }
    ScratchDir dir;
    std::string path = dir.File("game.mod");
};

TEST_F(SubsongCli, InfoListsTheSongsWithTheirStartsAndDurations)
{
    const CliResult text = RunCli({"info", path});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Songs:        3, this one 1\n"
                            "   1  from order   0  0:15\n"
                            "   2  from order   2  0:15\n"
                            "   3  from order   4  0:04\n"),
              std::string::npos)
        << text.out;
    const CliResult json = RunCli({"info", "--json", "--subsong", "3", path});
    EXPECT_NE(json.out.find("\"duration_seconds\": 4,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"subsong\": 3, \"subsongs\": [{\"number\": 1, \"start_order\": 0, "), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"number\": 3, \"start_order\": 4, \"duration\": \"0:04\", \"duration_ms\": 3840}]}"),
              std::string::npos)
        << json.out;
    // A module of one song lists none in its text, and one in JSON.
    const std::string single = dir.File("single.mod");
    ASSERT_TRUE(WriteFileBytes(single, BusySong().Bytes()));
    EXPECT_EQ(RunCli({"info", single}).out.find("Songs:"), std::string::npos);
    EXPECT_NE(RunCli({"info", "--json", single}).out.find("\"subsongs\": [{\"number\": 1, \"start_order\": 0"),
              std::string::npos);
}

TEST_F(SubsongCli, ASongPlaysFromItsStartOrderAsStartWouldThere)
{
    const std::string a = dir.File("a.wav"), b = dir.File("b.wav");
    ASSERT_EQ(RunCli({"render", "--subsong", "3", path, "-o", a}).exitCode, 0);
    ASSERT_EQ(RunCli({"render", "--start", "4:0", path, "-o", b}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(a), ReadFileBytes(b));
    const CliResult trace = RunCli({"trace", "--subsong", "2", "--ticks", "1", path});
    EXPECT_EQ(trace.out.substr(0, 2), "2\t") << trace.out;
}

TEST_F(SubsongCli, RefusesANumberThatNamesNoSong)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"info", "--subsong", "4", path}, 3, "holds 3 songs, not a song 4"},
        {{"render", "--subsong", "4", path, "-o", dir.File("x.wav")}, 3, "holds 3 songs, not a song 4"},
        {{"trace", "--subsong", "9", path}, 3, "holds 3 songs"},
        {{"info", "--subsong", "0", path}, 2, "--subsong needs a song number from 1 on, not '0'"},
        {{"render", "--subsong", "2", "--start", "3", path, "-o", dir.File("x.wav")}, 2, "give one"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
