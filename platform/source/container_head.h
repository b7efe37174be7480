// What a file's first bytes say it holds, before anything reads it as a module: an archive or a
// compressed stream (for the archive reader), a PowerPacker file, or neither. Told from the
// signatures alone, so that a module, whose first bytes are a free-form title, is never handed
// to a reader that might take it for something of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class ContainerHead : std::uint8_t {
    none,
    packed,        // an archive or a compressed stream: zip, 7z, LhA, RAR, tar, gzip, bzip2, xz, zstd, ...
    powerPacked,   // PowerPacker ("PP20", or "PX20" encrypted)
};

// The bytes a head must hold for every signature to be seen.
inline constexpr std::size_t kContainerHeadBytes = 264;

ContainerHead ReadContainerHead(std::span<const std::uint8_t> head);
