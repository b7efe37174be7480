// The loader's steps, each reading one part of an XM file into the song. Each returns the step
// that failed in words, or an empty string.
#pragma once

#include <cstdint>
#include <string>

#include "byte_reader.h"
#include "tracker_song.h"

namespace xmformat {

// Reads `count` packed patterns from the reader's place.
std::string ReadPatterns(tracker::ByteReader& in, std::uint16_t version, std::uint16_t count, tracker::Song& song);

// An instrument's headers as read, before its sample data: how many sample points to take.
struct PendingSamples {
    std::uint32_t firstSample = 0; // index in song.samples
    std::uint32_t count = 0;
    std::uint32_t bytes[16] = {}; // each sample's data bytes as the header declares them
};

// Reads one instrument's header and its sample headers; the samples go into song.samples.
std::string ReadInstrumentHeaders(
    tracker::ByteReader& in, std::uint32_t number, tracker::Song& song, PendingSamples& pending);
// Reads an instrument's delta-coded sample data into the samples its headers declared.
std::string ReadSampleData(
    tracker::ByteReader& in, std::uint32_t number, const PendingSamples& pending, tracker::Song& song);

}  // namespace xmformat
