// The MOD loader's way through a file held in memory: reads and seeks as a file would answer
// them (a read at the end gives fewer bytes, a seek past the end is allowed and reads nothing).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class LoadCursor {
public:
    explicit LoadCursor(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    std::uint64_t Size() const { return m_bytes.size(); }
    void SeekTo(std::uint64_t offset) { m_offset = offset; }
    void Skip(std::uint64_t bytes) { m_offset += bytes; }
    // Copies up to count bytes from the cursor on and returns how many there were.
    std::uint32_t Read(void* buffer, std::uint32_t count)
    {
        if (m_offset >= m_bytes.size())
            return 0;
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, m_bytes.size() - m_offset));
        std::memcpy(buffer, m_bytes.data() + m_offset, n);
        m_offset += n;
        return n;
    }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::uint64_t m_offset = 0;
};
