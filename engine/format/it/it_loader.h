// Impulse Tracker modules: bytes in memory to a tracker::Song, damaged files refused with the
// step that failed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format_table.h"

namespace itformat {

bool Probe(const std::uint8_t* data, std::size_t size);
tracker::LoadOutcome Load(const std::uint8_t* data, std::size_t size);

}  // namespace itformat
