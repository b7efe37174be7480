// UTF-8 as the system's texts hold it: file names, desktop entries.
#pragma once

#include <cstddef>
#include <string_view>

// The length (1 to 4) of the valid UTF-8 sequence that starts text, or 0 when it does not start
// one: an empty text, a stray continuation byte, a cut sequence, an overlong form, a surrogate or
// a code point above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text);

bool IsValidUtf8(std::string_view text);
