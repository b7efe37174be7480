// The demo song that comes with the player, in its data folder. The folder is found from the
// program's own place, the same way in the build tree and in any installed prefix: the build
// puts a copy where an install would.
#pragma once

#include <string>

// The path the demo song has for a program at executablePath; it need not exist.
std::string DemoSongPath(const std::string& executablePath);
