// compare_trace from end to end: our side read from trace files, libxmp's played, the figures
// in its table for machines.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "module_builder.h"

namespace {

namespace fs = std::filesystem;
using modbuild::Fx;
using modbuild::Note;
using modbuild::Sample;

// Tab-separated fields, an empty last one included.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields{""};
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// The TSV line of a module and its channel, split into fields.
std::vector<std::string> TsvLine(const std::string& out, const std::string& module, const std::string& channel)
{
    std::stringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f = Fields(line);
        if (f.size() >= 2 && f[0] == module && f[1] == channel)
            return f;
    }
    return {};
}

class CompareTrace : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::path(testing::TempDir()) / ("zorbu-compare-trace-" + std::to_string(::getpid()));
        fs::create_directories(root / "songs");
        fs::create_directories(root / "ours");
        modbuild::ModuleBuilder m(4);
        m.AddSample(Sample::Square("lead", 2000, 32).Loop(0, 2000));
        m.SetCell(0, 0, 0, Note(428, 1, 0x1, 0x02));
        m.SetCell(0, 1, 1, Note(214, 1, 0xA, 0x02));
        m.SetCell(0, 3, 0, Fx(0xB, 0x00));
        ASSERT_TRUE(m.WriteTo((root / "songs" / "song.mod").string()));
    }
    void TearDown() override { fs::remove_all(root); }

    ChildResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), COMPARE_TRACE);
        return RunChild(args);
    }

    // libxmp's own trace of the song, taken as ours.
    std::string TheirTraceAsOurs()
    {
        Run({"--traces", (root / "none").string(), "--dump", (root / "dump").string(),
             (root / "songs").string()});
        std::ifstream in(root / "dump" / "song.mod.libxmp.trace");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void WriteOurs(const std::string& text)
    {
        std::ofstream out(root / "ours" / "song.mod.trace");
        out << text;
    }

    fs::path root;
};

TEST_F(CompareTrace, TheSameTraceAgreesOnEveryTick)
{
    const std::string trace = TheirTraceAsOurs();
    ASSERT_FALSE(trace.empty());
    WriteOurs(trace);
    const ChildResult r = Run({"--traces", (root / "ours").string(), "--tsv", (root / "songs").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> f = TsvLine(r.out, "song.mod", "all");
    ASSERT_EQ(f.size(), 21u) << r.out;
    EXPECT_EQ(f[2], "24");  // four rows of six ticks, then the jump back
    EXPECT_EQ(f[3], "24");
    for (std::size_t k = 7; k <= 12; ++k)
        EXPECT_EQ(f[k], "100.000") << "field " << k;
    EXPECT_EQ(f[18], "-");  // no first difference
    EXPECT_EQ(f[20], "0");  // every volume told
    EXPECT_EQ(TsvLine(r.out, "TOTAL", "all").at(12), "100.000");
}

TEST_F(CompareTrace, ADifferentVolumeShowsInItsColumnAndAsTheFirstDifference)
{
    std::string trace = TheirTraceAsOurs();
    std::stringstream in(trace);
    std::string changed;
    int n = 0;
    for (std::string line; std::getline(in, line); ++n) {
        std::vector<std::string> f = Fields(line);
        if (n == 8)
            f[6] = "1";  // channel 1's volume on step 8
        std::string joined;
        for (const std::string& x : f)
            joined += (joined.empty() ? "" : "\t") + x;
        changed += joined + "\n";
    }
    WriteOurs(changed);
    const ChildResult r = Run({"--traces", (root / "ours").string(), "--tsv", (root / "songs").string()});
    const std::vector<std::string> f = TsvLine(r.out, "song.mod", "all");
    ASSERT_EQ(f.size(), 21u) << r.out;
    EXPECT_EQ(f[7], "100.000");  // place
    EXPECT_EQ(f[10], "98.958");  // volume: 95 of 96 channel ticks
    EXPECT_EQ(f[12], "95.833");  // all: 23 of 24 ticks
    EXPECT_EQ(f[18], "8");
    EXPECT_EQ(TsvLine(r.out, "song.mod", "1").at(10), "95.833");
}

TEST_F(CompareTrace, SaysWhatIsMissingAndRefusesUnknownOptions)
{
    const ChildResult missing = Run({"--traces", (root / "ours").string(), (root / "songs").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("ours: no trace file"), std::string::npos) << missing.out;
    EXPECT_EQ(Run({"--frobnicate", (root / "songs").string()}).exitCode, 2);
    EXPECT_EQ(Run({"--in", "period,tone", (root / "songs").string()}).exitCode, 2);
    EXPECT_EQ(Run({}).exitCode, 2);
}

}  // namespace
