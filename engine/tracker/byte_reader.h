// Reads little-endian numbers and byte runs out of a block in memory, never past its end: a read
// that would go past it reads zeros and marks the reader failed, so that a loader checks once
// per step instead of before every field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tracker {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t Size() const { return m_size; }
    std::size_t Offset() const { return m_offset; }
    bool Failed() const { return m_failed; }
    bool Has(std::size_t bytes) const { return m_offset <= m_size && m_size - m_offset >= bytes; }
    bool HasAt(std::size_t offset, std::size_t bytes) const { return offset <= m_size && m_size - offset >= bytes; }

    void Seek(std::size_t offset)
    {
        if (offset > m_size) {
            m_failed = true;
            m_offset = m_size;
            return;
        }
        m_offset = offset;
    }
    void Skip(std::size_t bytes) { Seek(Has(bytes) ? m_offset + bytes : m_size + 1); }

    std::uint8_t U8()
    {
        std::uint8_t v = 0;
        Read(&v, 1);
        return v;
    }
    std::uint16_t U16()
    {
        std::uint8_t b[2] = {};
        Read(b, 2);
        return std::uint16_t(b[0] | b[1] << 8);
    }
    std::uint32_t U32()
    {
        std::uint8_t b[4] = {};
        Read(b, 4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }
    // A fixed-size text field: up to the first NUL, trailing spaces dropped.
    std::string Text(std::size_t bytes)
    {
        std::string s(bytes, '\0');
        Read(reinterpret_cast<std::uint8_t*>(s.data()), bytes);
        s.resize(std::strlen(s.c_str()));
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
    // The bytes at the reader's place, or null (and failed) when fewer remain.
    const std::uint8_t* Span(std::size_t bytes)
    {
        if (!Has(bytes)) {
            m_failed = true;
            m_offset = m_size;
            return nullptr;
        }
        const std::uint8_t* p = m_data + m_offset;
        m_offset += bytes;
        return p;
    }
    void Read(std::uint8_t* out, std::size_t bytes)
    {
        if (!Has(bytes)) {
            std::memset(out, 0, bytes);
            m_failed = true;
            m_offset = m_size;
            return;
        }
        std::memcpy(out, m_data + m_offset, bytes);
        m_offset += bytes;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    bool m_failed = false;
};

}  // namespace tracker
