// The commands of zorbu-cli. Each takes the arguments after its name and returns an ExitCode;
// main.cpp lists them in its dispatch table.
#pragma once

#include <string>
#include <vector>

using CommandArgs = std::vector<std::string>;

int RunInfo(const CommandArgs& args);
int RunRender(const CommandArgs& args);
int RunTrace(const CommandArgs& args);
// zorbu-cli's play: runs zorbu-cli-play in its place (play_launcher.h).
int LaunchPlay(const CommandArgs& args);
// The play command itself, in zorbu-cli-play.
int RunPlay(const CommandArgs& args);

// What `zorbu-cli COMMAND --help` prints.
extern const char* const kInfoHelp;
extern const char* const kRenderHelp;
extern const char* const kTraceHelp;
extern const char* const kPlayHelp;
