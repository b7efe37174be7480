// How a profile value's text reads as an integer.
//
// The rules of the initialisation-file functions the settings were first written for: the
// integer is the value's leading decimal part ("102abc" gives 102), text without digits gives 0,
// and a value below zero gives 0. Where those functions left the outcome open it is fixed here:
// blanks (spaces, tabs) before the number are skipped; one sign, '+' or '-', may come right
// before the digits; only decimal digits count ("0x1F" gives 0, "1e3" gives 1); a number too
// large for an int gives INT_MAX.
#pragma once

#include <string_view>

int ParseProfileInt(std::string_view text);
