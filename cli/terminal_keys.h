// Standard input as single key presses for the terminal player: no line editing and no echo
// while it lives, the previous settings back when it goes. Ctrl+C still raises SIGINT.
#pragma once

#include <termios.h>

class TerminalKeys {
public:
    // Changes nothing unless standard input is a terminal.
    TerminalKeys();
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    bool Active() const { return m_bActive; }
    // The next key, or -1 when none is waiting (or input has ended).
    int ReadKey();
    // Puts the terminal back as it was; safe to call more than once.
    void Restore();

private:
    bool m_bActive = false;
    termios m_saved{};
};
