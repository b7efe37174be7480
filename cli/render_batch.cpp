#include "render_batch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exit_codes.h"
#include "messages.h"
#include "render_file.h"

namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr std::chrono::milliseconds kRedrawInterval(250);

std::string StatusText(std::size_t done, std::size_t total, std::size_t failed, std::uint64_t frames,
                       std::uint32_t rate)
{
    const std::uint64_t seconds = frames / rate;
    char text[160];
    std::snprintf(text, sizeof text, "rendered %zu of %zu files (%zu%%), %llu:%02llu of sound", done, total,
                  total == 0 ? 100 : done * 100 / total, static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return failed == 0 ? std::string(text) : text + (", " + std::to_string(failed) + " failed");
}

}  // namespace

int RenderBatch(const RenderRequest& request)
{
    const std::size_t total = request.jobs.size();
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> frames{0};
    std::mutex lock;
    std::condition_variable changed;
    std::size_t done = 0, failed = 0;  // under lock

    auto work = [&] {
        const RenderProgressTarget progress{false, &frames};
        for (std::size_t i = next++; i < total; i = next++) {
            const RenderJob& job = request.jobs[i];
            int status = kExitLoadFailure;
            if (job.refusal.empty())
                status = RenderFile(request.settings, job, progress);
            else
                PrintError(job.input, job.refusal);
            const std::lock_guard<std::mutex> hold(lock);
            ++done;
            failed += status == kExitOk ? 0 : 1;
            changed.notify_one();
        }
    };
    // This thread only draws the status line while the others work.
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < request.parallelJobs; ++k)
        workers.emplace_back(work);

    const std::uint32_t rate = request.settings.format.nRate;
    {
        std::unique_lock<std::mutex> hold(lock);
        while (done < total) {
            ShowStatusLine(StatusText(done, total, failed, frames.load(std::memory_order_relaxed), rate));
            changed.wait_for(hold, kRedrawInterval);
        }
        ShowStatusLine(StatusText(done, total, failed, frames.load(), rate));
    }
    for (std::thread& worker : workers)
        worker.join();
    EndStatusLine();
    return failed == 0 ? kExitOk : kExitLoadFailure;
}
