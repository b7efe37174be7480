// The loader's steps, one per part of the file. Each reads its part at the offset given, fills
// its share of the song and returns an empty string, or the failure in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tracker_song.h"

namespace itformat {

std::string ReadInstrument(std::span<const std::uint8_t> file, std::size_t offset, bool oldLayout,
                           tracker::Instrument& out);
std::string ReadSample(std::span<const std::uint8_t> file, std::size_t offset, tracker::Sample& out);
std::string ReadPattern(std::span<const std::uint8_t> file, std::size_t offset, std::uint32_t channels,
                        tracker::Pattern& out);
// The highest channel (1-based) a pattern's packed data names, for the song's width.
std::uint32_t PatternChannels(std::span<const std::uint8_t> file, std::size_t offset);

}  // namespace itformat
