// FastTracker 2's XM files: the probe and the loader (bytes in memory -> tracker::Song).
#pragma once

#include <cstddef>
#include <cstdint>

#include "format_table.h"

namespace xmformat {

bool ProbeXm(const std::uint8_t* data, std::size_t size);
tracker::LoadOutcome LoadXm(const std::uint8_t* data, std::size_t size);

}  // namespace xmformat
