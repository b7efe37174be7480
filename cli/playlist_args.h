// Playlists named on the command line stand for their entries, in order, as if each had been
// named there; a list that cannot be read stays as it is, so that its load says what is wrong.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ExpandPlaylists(const std::vector<std::string>& paths);
