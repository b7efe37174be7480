// Fuzz target: arbitrary bytes as an Impulse Tracker compressed sample.
//
// The first byte chooses the packing (bit 0: 16-bit points, bit 1: 2.15's double delta), the
// next two how many points to decode (up to two blocks' worth and a bit), the rest is the packed
// stream. The decoder must write no point past the count and read no byte past the stream (the
// sanitizers watch both); a stream it accepts decodes the same from exactly the bytes it says it
// took, and one it refuses says why.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "format/it/it_decompress.h"

namespace {

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    itformat::CompressedSample sample;
    sample.sixteenBit = (data[0] & 1) != 0;
    sample.doubleDelta = (data[0] & 2) != 0;
    sample.points = std::uint32_t(data[1] | data[2] << 8) * 2;
    // The stream in a block of its own size, so that a read past it is caught.
    const std::vector<std::uint8_t> stream(data + 3, data + size);
    std::vector<std::int16_t> out(sample.points);
    const itformat::DecompressOutcome outcome = itformat::Decompress(stream, sample, out.data());
    if (!outcome.ok) {
        Require(!outcome.failure.empty(), "a refusal says why");
        return 0;
    }
    Require(outcome.consumed <= stream.size(), "the blocks taken lie inside the stream");
    const std::vector<std::uint8_t> taken(stream.begin(), stream.begin() + std::ptrdiff_t(outcome.consumed));
    std::vector<std::int16_t> again(sample.points);
    const itformat::DecompressOutcome second = itformat::Decompress(taken, sample, again.data());
    Require(second.ok && second.consumed == outcome.consumed, "the bytes it took are all it needs");
    Require(again == out, "the same bytes decode to the same points");
    if (!sample.sixteenBit) {
        for (std::int16_t p : out)
            Require(p % 256 == 0, "8-bit points come out scaled by 256");
    }
    return 0;
}
