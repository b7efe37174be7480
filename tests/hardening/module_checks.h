// What the loader promises about a file, stated independently of the loader: the load state a
// file of given bytes must end in, and the invariants every usable module keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module_file.h"

namespace hardening {

// The load state (1 or 2) that a regular file holding exactly these bytes must reach: the order
// list must be complete, some order entry must be below 64 and the file must reach at least one
// byte into the last pattern. Everything else is accepted.
std::uint32_t ExpectedLoadState(const std::vector<std::uint8_t>& bytes);

// Empty when the module keeps every invariant of a usable module; otherwise what broke.
std::string BrokenInvariant(const CModuleFile& module);

// Plays up to the given number of seconds; returns false (with the reason) on a render result
// that breaks the mixer's contract.
bool PlaysCleanly(CModuleFile& module, std::uint32_t seconds, std::string& why);

}  // namespace hardening
