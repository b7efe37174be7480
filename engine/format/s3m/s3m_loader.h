// Reads S3M files: bytes in memory -> the song as the file holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "format_table.h"

namespace s3mformat {

// "SCRM" at byte 44 and type 16 at byte 29.
bool Probe(const std::uint8_t* data, std::size_t size);
// The song, or the step that failed in words.
tracker::LoadOutcome Load(const std::uint8_t* data, std::size_t size);
// Which tracker saved the file, from the header's Cwt/v word ("Scream Tracker 3.21").
std::string TrackerName(std::uint16_t version);

} // namespace s3mformat
