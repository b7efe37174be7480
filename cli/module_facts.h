// What the command line tells of a module's file beside what the engine plays: the signature as
// text, and why a load stopped, from the step the loader recorded.
#pragma once

#include <string>

#include "module_file.h"

// The 4 bytes at the signature's offset as text. Only meaningful for the 31-sample kind, where
// they are a recognised signature.
std::string SignatureText(const CModuleFile& module);

// Why a file that opened did not load, by the loader's steps: too short for the order list, no
// pattern in it, ending before a pattern, or no memory.
std::string DescribeIncompleteLoad(const CModuleFile& module);
