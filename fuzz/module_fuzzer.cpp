// Fuzz target: arbitrary bytes as a module file, with a plan at their end (see fuzz_plan.h)
// that chooses the output format, the playback options and the checks to run.
//
// Every input is loaded once and held to what a loaded module promises. The checks the plan
// asks for then share a bounded budget of frames to render and ticks to run, so that one input
// costs about a millisecond whatever it holds; which checks, options and positions come up is
// the input's own choice, and the fuzzer keeps the choices that reach new code. Besides the
// sanitizers, every check traps on a broken promise, so a wrong result counts as a crash too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "checks.h"
#include "fuzz_plan.h"
#include "fuzz_trial.h"
#include "input_file.h"
#include "mix_cpu.h"
#include "module_promises.h"

using promises::Require;

namespace {

// The checks that render share the frames; every check may walk the song's flow (in ProTracker
// mode each positioning does), and those that run ticks without rendering run them too: all of
// them share the ticks.
void RunChecks(fuzztrial::Trial& s, std::unique_ptr<CModuleFile> first)
{
    const fuzzplan::Plan& plan = s.plan;
    const unsigned renderers = plan.Runs(fuzzplan::kScript) + plan.Runs(fuzzplan::kCuts) + plan.Runs(fuzzplan::kMute);
    const unsigned walkers = renderers + plan.Runs(fuzzplan::kPass);
    const fuzztrial::Share share{renderers != 0 ? plan.frameBudget / renderers : 0,
                                   walkers != 0 ? plan.tickBudget / walkers : 0};
    if (plan.Runs(fuzzplan::kPass))
        checks::WalkFirstPass(s, *first, share);
    if (plan.Runs(fuzzplan::kScript))
        checks::PlayScript(s, *first, share);
    // A copy that has not played is as good as a fresh one, and saves loading another.
    if (plan.Runs(fuzzplan::kPass) || plan.Runs(fuzzplan::kScript))
        first.reset();
    std::optional<checks::Twins> twins;
    if (plan.Runs(fuzzplan::kCuts))
        twins = checks::CompareCuts(s, share, std::move(first));
    if (plan.Runs(fuzzplan::kMute))
        checks::CompareMuted(s, share, std::move(twins), std::move(first));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InputFile file;
    const fuzzplan::Input input = fuzzplan::Split(data, size);
    fuzztrial::Trial trial(file.Write(input.file, input.fileSize), input.plan);
    // A check may leave the vector instructions off; every input starts from the same state.
    mix::AllowVectorInstructions(true);
    try {
        auto first = trial.Load();
        Require(first->m_nLoadState <= kLoadComplete, "load state 0, 1 or 2");
        if (first->m_nLoadState != kLoadComplete) {
            Require(first->Render(nullptr, 4096) == 0, "an unusable module renders nothing");
            trial.buf.assign(4096, 0);
            Require(first->Render(trial.buf.data(), 4096) == 0, "an unusable module renders nothing");
            return 0;
        }
        if (first->Tracker() != nullptr) {
            // A song of the PC trackers' formats: the promises below are the MOD layout's, and
            // each such format's player has a fuzz target of its own; here it only plays a while
            // through the module's mixing.
            trial.buf.assign(4096, 0);
            for (int block = 0; block < 8; ++block)
                first->Render(trial.buf.data(), 4096);
            return 0;
        }
        promises::CheckLoaded(*first);
        Require(first->BytesPerFrame() == trial.format.nBytesPerFrame, "bytes per frame follow the format");
        Require(first->Options() == input.plan.options, "the module plays by the options it was given");
        RunChecks(trial, std::move(first));
    } catch (const CFileException&) {
        Require(false, "an in-memory file never fails to read");
    }
    mix::AllowVectorInstructions(true);
    return 0;
}
