// The per-user base folders of the XDG Base Directory rules.
//
// A variable counts only when it holds an absolute path; otherwise the default under the home
// folder applies. The home folder is $HOME when absolute, else the account's entry in the user
// database. Every function returns an empty string when no home folder can be found.
#pragma once

#include <string>

std::string HomeFolder();
std::string XdgConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::string XdgDataHome();    // $XDG_DATA_HOME or ~/.local/share
