// Plays the ProTracker behaviour cases and says, case by case, whether the player gives the
// trace the documentation gives.
//
//   check_pt_cases                   libxmp in its ProTracker mode (periods within 1, as
//                                    compare_trace takes them): where libxmp's figures in
//                                    compare_trace are not to be taken as ProTracker's
//   check_pt_cases --zorbu-cli PATH  that zorbu-cli's `trace --mode protracker`, exactly, as
//                                    the tests hold it
//
// Not a test: where libxmp and the documentation part, the documentation decides.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "child_process.h"
#include "libxmp_trace.h"
#include "pt_case.h"
#include "trace_score.h"

namespace {

constexpr std::size_t kTicks = 2000;

struct Player {
    std::string zorbuCli;  // empty: libxmp
    std::string scratch;
};

std::optional<tracecmp::Trace> Play(const Player& p, const std::vector<std::uint8_t>& bytes, std::string& problem)
{
    if (p.zorbuCli.empty()) {
        LibxmpTrace t = TraceWithLibxmp(bytes.data(), bytes.size(), kTicks);
        if (!t.loaded)
            problem = "libxmp does not load it";
        return t.loaded ? std::optional(std::move(t.trace)) : std::nullopt;
    }
    const std::string path = p.scratch + "/case.mod";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        problem = "cannot write " + path;
        if (f != nullptr)
            std::fclose(f);
        return std::nullopt;
    }
    std::fclose(f);
    const ChildResult r = RunChild({p.zorbuCli, "trace", path, "--mode", "protracker"});
    if (r.exitCode != 0) {
        problem = "zorbu-cli trace exited with " + std::to_string(r.exitCode) + ": " + r.err;
        return std::nullopt;
    }
    std::string error;
    auto trace = tracecmp::ReadTraceText(r.out, error);
    if (!trace)
        problem = "not a trace: " + error;
    return trace;
}

std::string Check(const ptcases::ChannelCase& c, const tracecmp::Trace& t, bool libxmp)
{
    return ptcases::CheckTrace(c, t, libxmp ? tracecmp::kPeriodTolerance : 0);
}

std::string Check(const ptcases::FlowCase& c, const tracecmp::Trace& t, bool)
{
    return ptcases::CheckTrace(c, t);
}

template <typename Case>
int Run(const Player& p, const std::vector<Case>& cases)
{
    int differ = 0;
    for (const Case& c : cases) {
        std::string problem;
        const auto trace = Play(p, ptcases::BuildModule(c).Bytes(), problem);
        if (trace)
            problem = Check(c, *trace, p.zorbuCli.empty());
        std::printf("%-60s %s\n", c.name, problem.empty() ? "same" : "differs");
        if (!problem.empty()) {
            ++differ;
            std::printf("    reading: %s\n    %s\n", c.reading, problem.c_str());
        }
    }
    return differ;
}

}  // namespace

int main(int argc, char** argv)
{
    Player p;
    if (argc == 3 && std::strcmp(argv[1], "--zorbu-cli") == 0) {
        p.zorbuCli = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--zorbu-cli PATH]\n", argv[0]);
        return 2;
    }
    std::string scratch = (std::filesystem::temp_directory_path() / "zorbu-pt-cases-XXXXXX").string();
    if (!p.zorbuCli.empty()) {
        if (::mkdtemp(scratch.data()) == nullptr) {
            std::perror("mkdtemp");
            return 1;
        }
        p.scratch = scratch;
    }
    const int differ = Run(p, ptcases::ChannelCases()) + Run(p, ptcases::FlowCases());
    std::printf("\n%d of %zu cases differ (%s)\n", differ, ptcases::ChannelCases().size() + ptcases::FlowCases().size(),
                p.zorbuCli.empty() ? (std::string("libxmp ") + LibxmpVersion()).c_str() : p.zorbuCli.c_str());
    if (!p.scratch.empty())
        std::filesystem::remove_all(p.scratch);
    return 0;
}
