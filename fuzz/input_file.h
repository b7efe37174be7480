// The loader takes a path, so every input goes through one in-memory file that stays open for
// the life of the process; its /proc/self/fd name opens afresh at offset 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "module_promises.h"

class InputFile {
public:
    InputFile()
    {
        m_fd = memfd_create("zorbu-fuzz-input", MFD_CLOEXEC);
        promises::Require(m_fd >= 0, "memfd_create");
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { close(m_fd); }

    const char* Write(const std::uint8_t* data, std::size_t size)
    {
        promises::Require(ftruncate(m_fd, 0) == 0, "ftruncate");
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
            promises::Require(n > 0, "pwrite");
            done += static_cast<std::size_t>(n);
        }
        return m_path.c_str();
    }

private:
    int m_fd = -1;
    std::string m_path;
};
