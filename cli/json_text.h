// Just enough JSON writing for `info --json`.
#pragma once

#include <string>
#include <string_view>

// The text as a JSON string literal, quotes included: quote, backslash and every control byte
// (and DEL) escaped, so the output stays valid and printable whatever a name holds.
std::string JsonString(std::string_view text);

// A file name as a JSON string literal. Names are bytes, usually UTF-8: valid UTF-8 is kept as
// it is (control characters escaped), and each byte that is not part of valid UTF-8 becomes the
// escape \udcXX of its value, as Python's os.fsdecode would decode it, so that the name can be
// turned back into the same bytes.
std::string JsonFileName(std::string_view name);
