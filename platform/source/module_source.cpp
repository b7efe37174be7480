/*
 * Turns a path into module bytes or into a list of module paths. A path is first split into a file
 * on disk and a name inside it, and the file's first bytes then decide whether it is unpacked at
 * all. FindMember follows a name down through nested archives, Lister walks every member instead,
 * and both end in Unwrap, which strips single-file packing. Failures travel as SourceRefusal
 * values, and both walks count depth from 0 against kNestingMost, so listing and loading stop at
 * the same level.
 */
#include "module_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive_reader.h"
#include "container_head.h"
#include "powerpacker.h"

namespace {

// The layers of packing one member may come in (gzip'd PowerPacker, say) before it is refused.
constexpr int kLayersMost = 4;

// The file a path starts with and what follows it inside: "a.zip/x/y.mod" gives "a.zip" and
// "x/y.mod" when a.zip is a file. A path that is a file, or names nothing, is all file.
std::pair<std::string, std::string> SplitAtFile(const std::string& path)
{
    // The search starts at 1 so that the leading slash of an absolute path does not give an empty
    // prefix. "/m/a.zip/x.mod" tries "/m", a folder, then "/m/a.zip", a file, and splits there.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        struct stat st {};
        if (::stat(prefix.c_str(), &st) != 0)
            break;
        // The first regular file wins. "a.zip/" splits into "a.zip" and an empty rest, which
        // callers treat as the archive itself.
        if (S_ISREG(st.st_mode))
            return {prefix, path.substr(slash + 1)};
        if (!S_ISDIR(st.st_mode))
            break;
    }
    return {path, std::string()};
}

// Up to most bytes of a regular file, without blocking on anything else; false when it is none
// or cannot be read (its load by name then says why in the usual words).
bool ReadFileStart(const std::string& path, std::size_t most, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the S_ISREG test on the open
    // descriptor then turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        bytes.resize(std::min<std::uint64_t>(most, static_cast<std::uint64_t>(st.st_size)));
        std::size_t got = 0;
        // One read may return less than was asked, so reading goes on until the buffer is full. If
        // the file shrank after fstat, read returns 0 and the buffer is cut to what came.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return ok;
}

// Gives 0 when the file cannot be examined, the same as for an empty one.
std::uint64_t FileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

SourceRefusal IsAnArchive(const std::string& firstMember)
{
    return {QT_TRANSLATE_NOOP("LoadFailure", "an archive, not a module: name one of its members, such as %1"),
            {firstMember}};
}

SourceRefusal EmptyArchive()
{
    return {QT_TRANSLATE_NOOP("LoadFailure", "an empty archive"), {}};
}

SourceRefusal NestedTooDeep()
{
    return {QT_TRANSLATE_NOOP("LoadFailure", "archives nested more than %1 deep"), {std::to_string(kNestingMost)}};
}

// Takes off PowerPacker and single-file compression, layer after layer, until module bytes remain.
bool Unwrap(std::vector<std::uint8_t>& bytes, bool& crunched, SourceRefusal& refusal)
{
    // Each round looks at the bytes afresh, since one layer may hide another. A gzip'd PowerPacker
    // module takes three rounds: gzip comes off, PowerPacker comes off, and the third finds no
    // signature and returns true. Empty bytes match no signature either, so they pass as they are.
    for (int layer = 0; layer < kLayersMost; ++layer) {
        switch (ReadContainerHead(bytes)) {
        case ContainerHead::none:
            return true;
        case ContainerHead::powerPacked: {
            Decrunched out = DecrunchPowerPacker(bytes, kMemberBytesMost);
            if (out.refusal) {
                refusal = std::move(out.refusal);
                return false;
            }
            bytes = std::move(out.bytes);
            crunched = true;
            break;
        }
        case ContainerHead::packed: {
            CArchiveReader reader;
            ArchiveMember member;
            // The reader works on a view of bytes, so the unpacked data needs a buffer of its own
            // and replaces bytes only once reading is over.
            std::vector<std::uint8_t> inner;
            if (!reader.Open(bytes) || !reader.Next(member)) {
                refusal = reader.Failure() ? reader.Failure() : EmptyArchive();
                return false;
            }
            // Next has to come first, as the reader knows this only after its first member. An
            // archive of several members gives no single module to go on with, so it is refused.
            if (!reader.IsSingleStream()) {
                refusal = IsAnArchive(member.name);
                return false;
            }
            if (!reader.ReadMember(member, kMemberBytesMost, inner)) {
                refusal = reader.Failure();
                return false;
            }
            bytes = std::move(inner);
            break;
        }
        }
    }
    refusal = {QT_TRANSLATE_NOOP("LoadFailure", "packed more than %1 times over"), {std::to_string(kLayersMost)}};
    return false;
}

// The member named inside, in this archive or in the archives it holds.
void FindMember(CArchiveReader& reader, const std::string& inside, int depth, ModuleSource& source)
{
    ArchiveMember member;
    while (reader.Next(member)) {
        const bool here = member.name == inside;
        // The slash test keeps a mere common beginning from matching. For "b.zip/x.mod" the member
        // "b.zip" matches, as a slash follows it, but a member "b" does not, as a dot follows.
        const bool below = inside.size() > member.name.size() && inside.starts_with(member.name) &&
                           inside[member.name.size()] == '/';
        if (!here && !below)
            continue;
        std::vector<std::uint8_t> bytes;
        // The whole member is needed, for a nested archive is opened from memory. Where names
        // repeat, the first exact match in archive order is the one used.
        if (!reader.ReadMember(member, kMemberBytesMost, bytes)) {
            source.refusal = reader.Failure();
            return;
        }
        if (here) {
            // The bytes are handed over only after every layer is off, so a refusal here leaves
            // source.bytes empty.
            if (Unwrap(bytes, source.bCrunched, source.refusal))
                source.bytes = std::move(bytes);
            return;
        }
        // A member whose name begins the path but which is no archive cannot hold the rest, so the
        // search goes on among later members.
        if (ReadContainerHead(bytes) != ContainerHead::packed)
            continue;
        // The outermost archive has depth 0, so with a limit of 8 the deepest one opened has depth
        // 7.
        if (depth + 1 >= kNestingMost) {
            source.refusal = NestedTooDeep();
            return;
        }
        CArchiveReader nested;
        if (!nested.Open(bytes)) {
            source.refusal = nested.Failure();
            return;
        }
        // Drops the member's name and the slash: "b.zip/x.mod" goes on as "x.mod". The nested
        // reader views bytes, which stay alive until this call returns. Its result is final; no
        // later member of the outer archive is tried.
        FindMember(nested, inside.substr(member.name.size() + 1), depth + 1, source);
        return;
    }
    // Next returns false both at the end and at damage, so the failure is asked for first;
    // otherwise damage would be reported as a missing member.
    source.refusal = reader.Failure() ? reader.Failure()
                                      : SourceRefusal{QT_TRANSLATE_NOOP("LoadFailure", "no member %1 in the archive"),
                                                      {inside}};
}

// Walks an archive for ListModuleSources, adding module paths and refusals to the caller's
// listing. It keeps references to the probe and the listing, so both must outlive it.
class Lister {
public:
    Lister(const ModuleProbe& probe, SourceListing& out) : m_probe(probe), m_out(out) {}

    void Collect(CArchiveReader& reader, const std::string& prefix, int depth)
    {
        ArchiveMember member;
        while (reader.Next(member)) {
            const std::string path = prefix + "/" + member.name;
            if (member.bEncrypted) {
                std::vector<std::uint8_t> unused;
                // Called for its refusal alone: an encrypted member is turned down unread, and
                // Failure() then holds the words for the listing.
                reader.ReadMember(member, 0, unused);
                m_out.refusals.emplace_back(path, reader.Failure());
                continue;
            }
            std::vector<std::uint8_t> bytes;
            // One head serves both the signature check and the probe, so it must be long enough
            // for the longer of the two.
            if (!reader.ReadHead(std::max(m_probe.headBytes, kContainerHeadBytes), bytes)) {
                Refuse(reader, path);
                continue;
            }
            const ContainerHead head = ReadContainerHead(bytes);
            // An unpacked member of known size is judged by its head alone, without reading the
            // rest. When the size is -1 the member is read whole below, and the length of its
            // bytes stands in for it.
            if (head == ContainerHead::none && member.nSize >= 0) {
                if (Probe(bytes, static_cast<std::uint64_t>(member.nSize)))
                    m_out.paths.push_back(path);
                continue;
            }
            if (!reader.ReadRest(kMemberBytesMost, bytes)) {
                Refuse(reader, path);
                continue;
            }
            // A compressed single file is left to Unwrap below; an archive is entered. Bytes that
            // cannot be opened also count as no single stream, so the nested Open gives the
            // reason.
            if (head == ContainerHead::packed && !IsSingleStream(bytes)) {
                if (depth + 1 >= kNestingMost) {
                    m_out.refusals.emplace_back(path, NestedTooDeep());
                    continue;
                }
                CArchiveReader nested;
                if (nested.Open(bytes))
                    Collect(nested, path, depth + 1);
                else
                    m_out.refusals.emplace_back(path, nested.Failure());
                continue;
            }
            bool crunched = false;
            SourceRefusal refusal;
            // The probe gets the size after unpacking, not the packed member's. Whether it was
            // crunched is not kept, as a listing holds paths only.
            if (!Unwrap(bytes, crunched, refusal))
                m_out.refusals.emplace_back(path, std::move(refusal));
            else if (Probe(bytes, bytes.size()))
                m_out.paths.push_back(path);
        }
        // Next clears the failure of the member before, so what remains after the loop is damage
        // that ended this archive. Modules found before it stay listed.
        if (reader.Failure())
            m_out.refusals.emplace_back(prefix, reader.Failure());
    }

private:
    // A member that could not be read; damage that ends the archive is told once, for the archive.
    void Refuse(const CArchiveReader& reader, const std::string& path)
    {
        if (!reader.IsBroken())
            m_out.refusals.emplace_back(path, reader.Failure());
    }

    static bool IsSingleStream(std::span<const std::uint8_t> bytes)
    {
        // Uses a reader of its own, because finding out moves past the first member.
        CArchiveReader reader;
        ArchiveMember member;
        return reader.Open(bytes) && reader.Next(member) && reader.IsSingleStream();
    }

    bool Probe(std::span<const std::uint8_t> bytes, std::uint64_t size) const
    {
        // The probe never sees more than headBytes, even when more was read for the signatures,
        // and a shorter member is passed whole.
        return m_probe.looksLikeModule(bytes.first(std::min(bytes.size(), m_probe.headBytes)), size);
    }

    const ModuleProbe& m_probe;
    SourceListing& m_out;
};

}  // namespace

ModuleSource ReadModuleSource(const std::string& path)
{
    ModuleSource source;
    const auto [file, inside] = SplitAtFile(path);
    std::vector<std::uint8_t> head;
    const ContainerHead kind =
        ReadFileStart(file, kContainerHeadBytes, head) ? ReadContainerHead(head) : ContainerHead::none;
    // A file as it stands is loaded by its name as ever; so is a path into a file that is no
    // archive, which names nothing, so that the system's words say so.
    if (kind == ContainerHead::none || (!inside.empty() && kind != ContainerHead::packed))
        return source;
    // Set before anything can fail: LoadModuleFrom looks at the refusal only when this is true,
    // and otherwise loads by name.
    source.bUnpacked = true;
    if (kind == ContainerHead::powerPacked) {
        // The size is checked first because ReadFileStart stops at its limit without a word, and a
        // cut file would lose the trailer from which decrunching starts.
        if (FileSize(file) > kMemberBytesMost) {
            source.refusal = {QT_TRANSLATE_NOOP("LoadFailure", "too large for a crunched module"), {}};
            return source;
        }
        if (!ReadFileStart(file, kMemberBytesMost, source.bytes))
            source.refusal = {QT_TRANSLATE_NOOP("LoadFailure", "cannot open: %1"), {std::strerror(errno)}};
        else if (!Unwrap(source.bytes, source.bCrunched, source.refusal))
            source.bytes.clear();
        return source;
    }
    CArchiveReader reader;
    if (!reader.Open(file)) {
        source.refusal = reader.Failure();
        return source;
    }
    if (!inside.empty()) {
        FindMember(reader, inside, 0, source);
        return source;
    }
    // A single compressed file is the file it holds; an archive must be named into.
    ArchiveMember member;
    if (!reader.Next(member)) {
        source.refusal = reader.Failure() ? reader.Failure() : EmptyArchive();
        return source;
    }
    if (!reader.IsSingleStream()) {
        // Damage anywhere is what the user is told of, before the form of a member's name.
        const std::string first = member.name;
        // Next overwrites member, which is why the first name was copied beforehand.
        while (reader.Next(member)) {
        }
        source.refusal = reader.Failure() ? reader.Failure() : IsAnArchive(path + "/" + first);
        return source;
    }
    // The file inside may itself be packed, as a gzip'd PowerPacker module is, so it goes through
    // Unwrap too.
    if (!reader.ReadMember(member, kMemberBytesMost, source.bytes))
        source.refusal = reader.Failure();
    else if (!Unwrap(source.bytes, source.bCrunched, source.refusal))
        source.bytes.clear();
    return source;
}

// False for a PowerPacker file, which holds one module and no members, and for a file that cannot
// be read.
bool IsPackedFile(const std::string& path)
{
    std::vector<std::uint8_t> head;
    return ReadFileStart(path, kContainerHeadBytes, head) && ReadContainerHead(head) == ContainerHead::packed;
}

SourceListing ListModuleSources(const std::string& path, const ModuleProbe& probe)
{
    SourceListing listing;
    const auto [file, inside] = SplitAtFile(path);
    std::vector<std::uint8_t> head;
    // A path that names something inside an archive lists nothing; only whole files are looked
    // into.
    if (!inside.empty() || !ReadFileStart(file, std::max(probe.headBytes, kContainerHeadBytes), head))
        return listing;
    const ContainerHead kind = ReadContainerHead(head);
    if (kind == ContainerHead::none) {
        if (probe.looksLikeModule(std::span(head).first(std::min(head.size(), probe.headBytes)), FileSize(file)))
            listing.paths.push_back(path);
        return listing;
    }
    // A crunched or compressed file is listed when what it holds is a module, or when it cannot
    // be unpacked, so that its turn tells why.
    const auto listUnpacked = [&] {
        // The unpacked bytes serve the probe and are then dropped; loading the path unpacks it
        // again.
        const ModuleSource source = ReadModuleSource(path);
        if (source.refusal ||
            probe.looksLikeModule(std::span(source.bytes).first(std::min(source.bytes.size(), probe.headBytes)),
                                  source.bytes.size()))
            listing.paths.push_back(path);
        return listing;
    };
    if (kind == ContainerHead::powerPacked)
        return listUnpacked();
    CArchiveReader reader;
    ArchiveMember first;
    // If opening or the first Next fails, control falls through to the walk below, which records
    // the reason.
    if (reader.Open(file) && reader.Next(first) && reader.IsSingleStream())
        return listUnpacked();
    listing.bArchive = true;
    // The first reader has already moved past a member, so the walk opens the file again to begin
    // at the first.
    CArchiveReader walk;
    if (!walk.Open(file)) {
        listing.refusals.emplace_back(path, walk.Failure());
        return listing;
    }
    // "archive.zip/" names the archive as "archive.zip" does.
    Lister(probe, listing).Collect(walk, file, 0);
    // Sorting is by character, so "a.zip/10.mod" comes before "a.zip/2.mod". Refusals keep the
    // order in which the walk met them.
    std::sort(listing.paths.begin(), listing.paths.end());
    return listing;
}
