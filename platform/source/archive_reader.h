// One archive or compressed stream open for reading through libarchive, from a file or from
// bytes in memory (a member of another archive), member after member in the archive's own order.
//
// Members are only ever read into memory: their names are names, never paths to write, so a name
// like "../../x.mod" does no harm. A single compressed file (song.mod.gz) reads as one member,
// the file it holds, and IsSingleStream() tells so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "source_refusal.h"

struct archive;

struct ArchiveMember {
    std::string name;        // as the archive holds it, without a leading "/" or "./"
    std::int64_t nSize = -1; // unpacked bytes, -1 when the archive does not say before reading
    bool bEncrypted = false;
};

class CArchiveReader {
public:
    CArchiveReader();
    ~CArchiveReader();
    CArchiveReader(const CArchiveReader&) = delete;
    CArchiveReader& operator=(const CArchiveReader&) = delete;

    // False when the file or the bytes are no archive this reader knows, or cannot be read;
    // Failure() tells why. The bytes must outlive the reader.
    bool Open(const std::string& path);
    bool Open(std::span<const std::uint8_t> bytes);

    // The next regular file among the members (folders, links and devices are passed over);
    // false at the end, or at damage, which Failure() then tells.
    bool Next(ArchiveMember& member);
    // Whether the archive is a single compressed stream rather than an archive of members;
    // known once Next has returned its first member.
    bool IsSingleStream() const;

    // The current member whole, up to most bytes: a larger one is refused with its size (as far
    // as it was read) before more of it is unpacked, and an encrypted one is refused unread.
    bool ReadMember(const ArchiveMember& member, std::size_t most, std::vector<std::uint8_t>& bytes);
    // Its first bytes, up to count; the rest can still be read with ReadRest.
    bool ReadHead(std::size_t count, std::vector<std::uint8_t>& bytes);
    bool ReadRest(std::size_t most, std::vector<std::uint8_t>& bytes);

    // Why the last call failed; cleared by Next.
    const SourceRefusal& Failure() const { return m_failure; }
    // Whether damage has ended the reading of the whole archive, not of one member only.
    bool IsBroken() const { return m_bBroken; }

private:
    void Create(bool singleStream);
    bool Reopen();
    bool Opened(int result);
    bool ReadUpTo(std::size_t most, std::vector<std::uint8_t>& bytes, bool refuseBeyond);
    void SetDamage();

    struct Closer {
        void operator()(archive* a) const;
    };
    std::unique_ptr<archive, Closer> m_pArchive;
    SourceRefusal m_failure;
    std::string m_strMember;
    bool m_bBroken = false;
    // What was opened, for a second reading as a single stream.
    std::string m_strPath;
    std::span<const std::uint8_t> m_bytes;
    bool m_bSingleStreamOnly = false;
    bool m_bHadMember = false;
};

// The most bytes one member may unpack to: a module is far smaller, and a bomb costs no more.
inline constexpr std::size_t kMemberBytesMost = std::size_t(64) << 20;
