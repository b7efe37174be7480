#include "command_process.h"

#include <csignal>
#include <cstdio>

#include "exit_codes.h"
#include "messages.h"

void IgnoreOutputSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

int RunAndFlush(int (*run)(const CommandArgs& args), const CommandArgs& args)
{
    const int status = run(args);
    if (std::fflush(stdout) != 0 && status == kExitOk) {
        PrintError("standard output", "write failed");
        return kExitWriteFailure;
    }
    return status;
}
