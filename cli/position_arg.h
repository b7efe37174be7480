// The --start option of the commands that play from a place in the song.
#pragma once

#include <optional>
#include <string>

#include "module_file.h"

// "POS" (order x 64 + row, any 32-bit number: the engine decides what lies past the song) or
// "ORDER:ROW" (order 0-127, row 0-63). Nothing for anything else.
std::optional<SongPosition> ParseStartOption(const std::string& text);

// The usage error for a value that is none.
std::string StartOptionError(const std::string& text);
