// What archives and crunched files cost before anything plays: listing the modules of a zip of
// 1,000 (as the queue does when one is dropped), reading its last member (a member is found by
// walking the archive), and decrunching a PowerPacker file of about 100 KB.
//
//   source_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "archive_builder.h"
#include "module_builder.h"
#include "module_load.h"
#include "power_cruncher.h"
#include "powerpacker.h"

namespace {

constexpr int kMembers = 1000;

std::vector<std::uint8_t> Song(int n, std::uint32_t sampleBytes)
{
    modbuild::ModuleBuilder m(4);
    m.SetTitle("bench " + std::to_string(n));
    const int s = m.AddSample(modbuild::Sample::Square("sq", sampleBytes, 16 + n % 7));
    for (unsigned row = 0; row < 64; row += 4)
        m.SetCell(0, row, row % 4, modbuild::Note(static_cast<std::uint16_t>(428 - row), static_cast<std::uint8_t>(s)));
    return m.SetOrders({0}).Bytes();
}

// The zip, written once into the temporary folder and removed at exit.
const std::string& ZipPath()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorbu-source-bench-" + std::to_string(getpid()) +
                        ".zip";
        std::vector<packbuild::Member> members;
        for (int i = 0; i < kMembers; ++i)
            members.push_back({"album/track" + std::to_string(i) + ".mod", Song(i, 4000)});
        const std::vector<std::uint8_t> zip = packbuild::Archive(packbuild::Packing::zip, members);
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
        std::atexit([] { ::unlink(ZipPath().c_str()); });
        return p;
    }();
    return path;
}

void ListAZipOfAThousandModules(benchmark::State& state)
{
    const std::string& zip = ZipPath();
    for (auto _ : state) {
        const SourceListing listing = ListModulesIn(zip);
        if (listing.paths.size() != kMembers)
            state.SkipWithError("not every member listed");
        benchmark::DoNotOptimize(listing);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(ListAZipOfAThousandModules)->Unit(benchmark::kMillisecond);

void ReadTheLastMemberOfTheZip(benchmark::State& state)
{
    const std::string member = ZipPath() + "/album/track999.mod";
    for (auto _ : state) {
        const ModuleSource source = ReadModuleSource(member);
        if (source.bytes.empty())
            state.SkipWithError("the member did not read");
        benchmark::DoNotOptimize(source);
    }
}
BENCHMARK(ReadTheLastMemberOfTheZip)->Unit(benchmark::kMillisecond);

void DecrunchAPowerPackerFile(benchmark::State& state)
{
    const std::vector<std::uint8_t> plain = Song(1, 100000);
    const std::vector<std::uint8_t> crunched = packbuild::PowerCrunch(plain);
    for (auto _ : state) {
        const Decrunched out = DecrunchPowerPacker(crunched, std::size_t(64) << 20);
        if (out.bytes != plain)
            state.SkipWithError("decrunched bytes differ");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plain.size()));
}
BENCHMARK(DecrunchAPowerPackerFile)->Unit(benchmark::kMicrosecond);

}  // namespace
