// A session bus of a test's own: a dbus-daemon started for it and stopped with it, and the
// questions a test asks of the bus from outside (with dbus-send).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// A session bus of the test's own: a dbus-daemon started for it and stopped with it.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool Started() const { return !m_address.empty(); }
    // Its DBUS_SESSION_BUS_ADDRESS.
    const std::string& Address() const { return m_address; }
    // Whether some connection owns the name now.
    bool HasOwner(const std::string& name) const;
    // Runs dbus-send on this bus with these arguments (after --bus and --print-reply) and gives
    // its output.
    std::string Send(const std::vector<std::string>& args) const;

private:
    pid_t m_pid = -1;
    std::string m_address;
};

}  // namespace e2e
