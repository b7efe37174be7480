#include "terminal_keys.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TerminalKeys::TerminalKeys()
{
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &m_saved) != 0)
        return;
    termios raw = m_saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // A read returns whatever is there, possibly nothing: keys are read when the event loop says
    // input is waiting, and a read must never block the loop.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    m_bActive = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
}

TerminalKeys::~TerminalKeys()
{
    Restore();
}

void TerminalKeys::Restore()
{
    if (!m_bActive)
        return;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    m_bActive = false;
}

int TerminalKeys::ReadKey()
{
    if (!m_bActive)
        return -1;
    unsigned char c = 0;
    ssize_t n;
    do {
        n = ::read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? c : -1;
}
