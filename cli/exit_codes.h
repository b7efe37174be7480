// Exit statuses of zorbu-cli, shared by every command so that scripts can tell the causes apart.
#pragma once

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 2,        // bad command line: unknown command or option, bad or missing value
    kExitLoadFailure = 3,  // the module could not be opened or read, or is not a module
    kExitWriteFailure = 4, // the output could not be created or written
    kExitNoSoundDevice = 5, // play: there is no sound device to play on, or no player program
};
