// `zorbu-cli play` lives in a program of its own, zorbu-cli-play, so that info and render start
// without loading Qt and SDL, which only playing needs. This finds that program and runs it in
// place of zorbu-cli (same process, terminal, signals and exit status).
#pragma once

#include <string>
#include <vector>

// Where the player program may be, in the order they are tried: beside the running executable
// (the build tree), then the install's libexec folder reached from it (a relocated install),
// then the libexec folder the build was configured for.
std::vector<std::string> PlayerProgramCandidates(const std::string& selfPath);
