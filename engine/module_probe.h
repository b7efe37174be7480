// Whether a file is a module, told from its first bytes and its size without loading it: for
// picking the modules out of a folder's files. The loader itself takes almost any file of the
// 15-sample kind, which has no signature; here such a file must also look the part, so that text
// and other files are left out.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes a file's head must hold for a sure answer: up to and including a MOD file's
// signature, which lies the furthest in of every format's.
inline constexpr std::size_t kModuleProbeBytes = 1084;

// head: the file's first bytes, headBytes of them (fewer than kModuleProbeBytes only for a file
// that short); fileSize: the whole file's size in bytes.
bool LooksLikeModule(const std::uint8_t* head, std::size_t headBytes, std::uint64_t fileSize);
