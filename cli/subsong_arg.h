// The --subsong option of the commands that load a song: which of the songs a module holds
// (see the engine's subsongs.h) to describe or play, counted from 1, the song from order 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "arguments.h"
#include "module_file.h"

inline constexpr std::array<OptionSpec, 1> kSubsongOptionSpecs{{
    {"subsong", 0, true},
}};

// The number given, 1 when none is; nothing for a value that is no number from 1 on, and error
// says why.
std::optional<std::uint32_t> ReadSubsongOption(const ParsedArgs& parsed, std::string& error);

// Song number of the module, or nothing when it holds fewer, printed as the file's error.
std::optional<Subsong> FindSubsongOrReport(const CModuleFile& module, const std::string& path, std::uint32_t number);

// Its line of --help, the description starting at column.
std::string SubsongOptionHelp(std::size_t column);
