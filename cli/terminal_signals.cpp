#include "terminal_signals.h"

#include <cerrno>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_writeFd = -1;

extern "C" void OnSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (g_writeFd >= 0)
        (void)!::write(g_writeFd, &number, 1);
    errno = savedErrno;
}

}  // namespace

TerminalSignals::TerminalSignals()
{
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    g_writeFd = m_fds[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &m_saved[i]);
    m_bInstalled = true;
}

TerminalSignals::~TerminalSignals()
{
    if (m_bInstalled) {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &m_saved[i], nullptr);
    }
    g_writeFd = -1;
    if (m_fds[0] >= 0) {
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
}

int TerminalSignals::Take()
{
    unsigned char number = 0;
    ssize_t n;
    do {
        n = ::read(m_fds[0], &number, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? number : 0;
}
