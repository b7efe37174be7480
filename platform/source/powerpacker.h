// PowerPacker's crunched files ("PP20"), as the Amiga's module collections often hold them,
// decrunched in memory.
//
// The crunched stream is read from its end towards its start and the output is written from
// its end towards its start, so every read and every copy is checked against both ends: a
// damaged or hostile file is refused, never followed outside its buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "source_refusal.h"

// Whether the bytes start as a PowerPacker file does, plain ("PP20") or encrypted ("PX20").
bool IsPowerPacked(std::span<const std::uint8_t> bytes);

struct Decrunched {
    std::vector<std::uint8_t> bytes;  // the file as it was before crunching
    SourceRefusal refusal;            // why not, when bytes is empty
};

// The decrunched file, up to most bytes (a larger one is refused before anything is allocated).
Decrunched DecrunchPowerPacker(std::span<const std::uint8_t> bytes, std::size_t most);
