// SIGINT, SIGTERM, SIGHUP and SIGQUIT turned into something the event loop can handle: the
// handler only writes the signal's number into a pipe, and the loop reads it from there, so the
// player stops and restores the terminal on its own thread, as for any other request to quit.
#pragma once

#include <csignal>

class TerminalSignals {
public:
    TerminalSignals();
    // Puts the previous handlers back.
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // The end to watch for input; -1 if the pipe could not be made (the signals keep their
    // previous handling then).
    int ReadFd() const { return m_fds[0]; }
    // The signal that arrived, or 0 when none is waiting.
    int Take();

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    int m_fds[2] = {-1, -1};
    struct sigaction m_saved[sizeof(kSignals) / sizeof(kSignals[0])] {};
    bool m_bInstalled = false;
};
