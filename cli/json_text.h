// Just enough JSON writing for `info --json`.
#pragma once

#include <string>
#include <string_view>

// The text as a JSON string literal, quotes included: quote, backslash and every control byte
// (and DEL) escaped, so the output stays valid and printable whatever a name holds.
std::string JsonString(std::string_view text);
