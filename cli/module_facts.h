// What the command line reads of a module file by itself, beside the engine's load: the file's
// size and its first bytes. It serves to name the step at which a load stopped (the engine only
// says that it stopped) and to show the signature, which the engine does not keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModuleFileFacts {
    bool bRead = false;              // the file could be opened and read
    int nOsError = 0;                // errno when it could not
    std::uint64_t nSize = 0;         // bytes
    std::vector<std::uint8_t> head;  // the first bytes, up to the end of the signature
};

ModuleFileFacts InspectModuleFile(const std::string& path);

// The 4 bytes at the signature's offset as text, or empty when the file is too short to hold
// them. Only meaningful for the 31-sample kind, where they are a recognised signature.
std::string SignatureText(const ModuleFileFacts& facts);

// Why a file that opened did not load, by the loader's steps: too short for the order list, no
// pattern in it, or ending before a pattern.
std::string DescribeIncompleteLoad(const ModuleFileFacts& facts);
