// A place in a song: an order index x 64 + row.
#pragma once

#include <cstdint>

using SongPosition = std::uint32_t;
