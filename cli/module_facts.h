// What the command line tells of a module's file beside what the engine plays: the signature as
// text.
#pragma once

#include <string>

#include "module_file.h"

// The 4 bytes at the signature's offset as text. Only meaningful for the 31-sample kind, where
// they are a recognised signature.
std::string SignatureText(const CModuleFile& module);
