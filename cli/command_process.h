// What every zorbu-cli process does around the command it runs, in zorbu-cli itself and in the
// separate player program.
#pragma once

#include "commands.h"

// A closed pipe or a file-size limit must come back as a write error to report, not end the
// program unseen.
void IgnoreOutputSignals();

// Runs the command and makes sure what it printed reached standard output: a failed flush turns
// a success into a write failure.
int RunAndFlush(int (*run)(const CommandArgs& args), const CommandArgs& args);
