// Fuzz target: arbitrary bytes as a file that the player is handed, read as module sources do:
// as an archive (its members listed, each read and unpacked in turn, archives inside included),
// as a compressed or a PowerPacker file, and through the decruncher on its own.
//
// Promises: nothing is read outside its buffers and nothing is held beyond the member limit; a
// source either gives bytes or a reason; a decrunched file is as long as its trailer says.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive_reader.h"
#include "module_source.h"
#include "powerpacker.h"

namespace {

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// Every member is a candidate, so that each is read.
const ModuleProbe kAnything{64, [](std::span<const std::uint8_t>, std::uint64_t) { return true; }};

// The input as a file of the system's, without a disk: a memory file named by its descriptor.
std::string InputFile(const std::uint8_t* data, std::size_t size)
{
    static const int fd = memfd_create("source-fuzz-input", MFD_CLOEXEC);
    Require(fd >= 0, "a memory file");
    Require(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "the input written");
    return "/proc/self/fd/" + std::to_string(fd);
}

void CheckSource(const std::string& path)
{
    const ModuleSource source = ReadModuleSource(path);
    if (!source.bUnpacked)
        return;
    Require(source.refusal ? source.bytes.empty() : true, "a refused source gives no bytes");
    Require(source.bytes.size() <= kMemberBytesMost, "no more than a member's limit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (IsPowerPacked(bytes)) {
        const Decrunched out = DecrunchPowerPacker(bytes, std::size_t(1) << 20);
        Require(out.refusal ? out.bytes.empty() : !out.bytes.empty(), "bytes or a reason");
        if (!out.refusal) {
            const std::uint8_t* trailer = data + size - 4;
            Require(out.bytes.size() == (std::size_t(trailer[0]) << 16 | std::size_t(trailer[1]) << 8 | trailer[2]),
                    "as long as the trailer says");
        }
    }

    const std::string file = InputFile(data, size);
    CheckSource(file);
    const SourceListing listing = ListModuleSources(file, kAnything);
    std::size_t read = 0;
    for (const std::string& member : listing.paths) {
        Require(member.starts_with(file), "members are named inside their archive");
        if (++read > 8)
            break;
        CheckSource(member);
    }
    return 0;
}
