#include "archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <string_view>

namespace {

// Reads from a file are made in blocks of this size; members are read into memory in steps of it.
constexpr std::size_t kBlockBytes = 64 * 1024;

std::string MemberName(archive_entry* entry)
{
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name)
        name = archive_entry_pathname(entry);
    std::string_view view = name ? name : "";
    // Only what makes the name a path of its own is dropped, so that "archive/name" finds it.
    for (;;) {
        if (view.starts_with("/"))
            view.remove_prefix(1);
        else if (view.starts_with("./"))
            view.remove_prefix(2);
        else
            break;
    }
    return std::string(view);
}

SourceRefusal TooLarge(const std::string& member, std::size_t most)
{
    return {QT_TRANSLATE_NOOP("LoadFailure", "too large: %1 unpacks to more than %2 MiB, the most ZORBU reads of "
                                             "one member"),
            {member, std::to_string(most >> 20)}};
}

}  // namespace

void CArchiveReader::Closer::operator()(archive* a) const
{
    archive_read_free(a);
}

CArchiveReader::CArchiveReader()
{
    Create(false);
}

void CArchiveReader::Create(bool singleStream)
{
    m_pArchive.reset(archive_read_new());
    m_bSingleStreamOnly = singleStream;
    archive* a = m_pArchive.get();
    archive_read_support_filter_all(a);
    if (singleStream) {
        archive_read_support_format_raw(a);
        return;
    }
    archive_read_support_format_zip(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    // Last in the bidding: a compressed stream that holds no archive is the file it holds.
    archive_read_support_format_raw(a);
}

CArchiveReader::~CArchiveReader() = default;

bool CArchiveReader::Opened(int result)
{
    if (result == ARCHIVE_OK || result == ARCHIVE_WARN)
        return true;
    const char* why = archive_error_string(m_pArchive.get());
    m_failure = {QT_TRANSLATE_NOOP("LoadFailure", "not an archive ZORBU can read, or damaged: %1"),
                 {why ? why : "unknown format"}};
    return false;
}

bool CArchiveReader::Open(const std::string& path)
{
    m_strPath = path;
    return Opened(archive_read_open_filename(m_pArchive.get(), path.c_str(), kBlockBytes));
}

bool CArchiveReader::Open(std::span<const std::uint8_t> bytes)
{
    m_bytes = bytes;
    return Opened(archive_read_open_memory(m_pArchive.get(), bytes.data(), bytes.size()));
}

// A compressed file whose content starts with a block of zeros reads as an empty tar archive (its
// end marker) before the single stream's turn comes: read as a single stream, it is what it holds.
bool CArchiveReader::Reopen()
{
    if (m_bSingleStreamOnly || m_bHadMember || archive_filter_count(m_pArchive.get()) < 2)
        return false;
    Create(true);
    return m_strPath.empty() ? Open(m_bytes) : Open(m_strPath);
}

void CArchiveReader::SetDamage()
{
    const char* why = archive_error_string(m_pArchive.get());
    m_failure = {QT_TRANSLATE_NOOP("LoadFailure", "archive damaged: %1"), {why ? why : "unreadable"}};
}

bool CArchiveReader::Next(ArchiveMember& member)
{
    if (m_bBroken)
        return false;
    m_failure = {};
    for (;;) {
        archive_entry* entry = nullptr;
        // Not held across the loop: a second reading as a single stream replaces the archive.
        const int result = archive_read_next_header(m_pArchive.get(), &entry);
        if (result == ARCHIVE_EOF) {
            if (Reopen())
                continue;
            return false;
        }
        if (result == ARCHIVE_RETRY)
            continue;
        if (result == ARCHIVE_FATAL || !entry) {
            SetDamage();
            m_bBroken = true;
            return false;
        }
        // ARCHIVE_FAILED: this member's header could not be made sense of, the next may be.
        if (result == ARCHIVE_FAILED || archive_entry_filetype(entry) != AE_IFREG)
            continue;
        member.name = MemberName(entry);
        if (member.name.empty() || member.name.ends_with('/'))
            continue;
        member.nSize = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        member.bEncrypted = archive_entry_is_encrypted(entry) != 0;
        m_strMember = member.name;
        m_bHadMember = true;
        return true;
    }
}

bool CArchiveReader::IsSingleStream() const
{
    return archive_format(m_pArchive.get()) == ARCHIVE_FORMAT_RAW;
}

bool CArchiveReader::ReadUpTo(std::size_t most, std::vector<std::uint8_t>& bytes, bool refuseBeyond)
{
    archive* a = m_pArchive.get();
    for (;;) {
        const std::size_t had = bytes.size();
        const std::size_t room = most - had;
        if (room == 0 && !refuseBeyond)
            return true;
        // One byte past the limit tells a member that is too large from one that fills it.
        const std::size_t step = std::min(kBlockBytes, refuseBeyond ? room + 1 : room);
        bytes.resize(had + step);
        const la_ssize_t got = archive_read_data(a, bytes.data() + had, step);
        if (got < 0) {
            bytes.clear();
            SetDamage();
            m_bBroken = got == ARCHIVE_FATAL;
            return false;
        }
        bytes.resize(had + static_cast<std::size_t>(got));
        if (got == 0)
            return true;
        if (bytes.size() > most) {
            bytes.clear();
            m_failure = TooLarge(m_strMember, most);
            return false;
        }
    }
}

bool CArchiveReader::ReadMember(const ArchiveMember& member, std::size_t most, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    if (member.bEncrypted) {
        m_failure = {QT_TRANSLATE_NOOP("LoadFailure", "encrypted: %1 needs a password, which ZORBU does not ask for"),
                     {member.name}};
        return false;
    }
    if (member.nSize > 0 && static_cast<std::uint64_t>(member.nSize) > most) {
        m_failure = TooLarge(member.name, most);
        return false;
    }
    return ReadUpTo(most, bytes, true);
}

bool CArchiveReader::ReadHead(std::size_t count, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    return ReadUpTo(count, bytes, false);
}

bool CArchiveReader::ReadRest(std::size_t most, std::vector<std::uint8_t>& bytes)
{
    return ReadUpTo(most, bytes, true);
}
