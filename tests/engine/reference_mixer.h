// The mixer written the plain way, one frame at a time across all channels: the yardstick the
// fast Render is held to, byte for byte.
#pragma once

#include <cstdint>

#include "module_file.h"

// Same contract and same effect on the module as CModuleFile::Render.
std::uint32_t ReferenceRender(CModuleFile& module, std::uint8_t* buffer, std::uint32_t size);
