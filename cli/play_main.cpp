// zorbu-cli-play: `zorbu-cli play` as a program of its own, the only part of zorbu-cli that needs
// Qt and SDL. zorbu-cli runs it in its own place with the arguments after "play".
#include "command_process.h"

int main(int argc, char** argv)
{
    IgnoreOutputSignals();
    return RunAndFlush(RunPlay, CommandArgs(argv + 1, argv + argc));
}
