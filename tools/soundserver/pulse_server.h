// A PulseAudio sound server of a test's or a benchmark's own, with one null sink, for what must
// run against a real sound server: the output going away mid-song (its sink unloaded, the server
// killed) and coming back, playback on a busy machine. Its socket, runtime folder and client
// settings live in the folder given; nothing of a desktop session's own server is touched.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

class PulseServer {
public:
    // Whether the programs are installed (pulseaudio and pactl); tests skip without them.
    static bool Available();

    // Starts the server; Running() says whether it came up.
    explicit PulseServer(std::string folder);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool Running() const { return m_pid > 0; }
    // The environment that points a client (SDL, pactl) at this server.
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;
    // The same, set in this process, for a client in it.
    void ExportClientEnvironment() const;

    // The null sink goes, and with it the only output; it can be loaded again.
    bool UnloadSink();
    bool LoadSink();
    // The server dies at once (SIGKILL), as a crashed one does; Start() brings up a new one.
    void Kill();
    bool Start();

    // The server's own messages, for a failure's explanation.
    std::string Log() const;

private:
    bool Pactl(const std::vector<std::string>& args) const;

    std::string m_folder;
    std::string m_socket;
    pid_t m_pid = -1;
};
