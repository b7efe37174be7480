#include "profile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "atomic_file.h"
#include "profile_document.h"
#include "profile_int.h"
#include "temporary_files.h"
#include "xdg_dirs.h"

namespace {

bool HasBlankAtAnEnd(std::string_view name)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return blank(name.front()) || blank(name.back());
}

bool IsStorableSection(std::string_view section)
{
    return !section.empty() && section.find_first_of(std::string_view("\r\n\0]", 4)) == std::string_view::npos &&
           !HasBlankAtAnEnd(section);
}

bool IsStorableKey(std::string_view key)
{
    return !key.empty() && key.find_first_of(std::string_view("\r\n\0=", 4)) == std::string_view::npos &&
           key.front() != ';' && key.front() != '#' && key.front() != '[' && !HasBlankAtAnEnd(key);
}

bool IsStorableValue(std::string_view value)
{
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string TrimBlanks(std::string_view value)
{
    std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    std::size_t last = value.find_last_not_of(" \t");
    return std::string(value.substr(first, last - first + 1));
}

std::string Capped(std::string value, std::size_t maxChars = CProfile::kMaxValueChars)
{
    if (value.size() > maxChars)
        value.resize(maxChars);
    return value;
}

std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

bool SameName(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

bool IsTooLarge(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > static_cast<off_t>(kMaxWholeFileBytes);
}

bool FolderExists(const std::string& folder)
{
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The lock that saves of several processes take turns by: an exclusive flock on the settings'
// folder (the settings file itself is replaced by every save, so a lock on it would be on a file
// that is gone, and a lock file of its own would be one more file in the folder). The system
// drops the lock when its holder ends, however it ends.
class SaveLock {
public:
    enum class State { held, unavailable, busy };

    SaveLock(const std::string& folder, int waitMilliseconds)
    {
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            m_state = State::unavailable;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                m_state = errno == EWOULDBLOCK ? State::busy : State::unavailable;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_state = State::held;
    }
    ~SaveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // drops the lock
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    State Get() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::unavailable;
};

}  // namespace

CProfile::CProfile(std::string path)
    : m_strPath(std::move(path)),
      m_pDocument(std::make_unique<Document>())
{
}

CProfile::~CProfile() = default;

void CProfile::Apply(Document& doc, const Write& write)
{
    if (write.remove && write.key.empty())
        doc.ini.Delete(write.section.c_str(), nullptr);
    else if (write.remove)
        doc.ini.Delete(write.section.c_str(), write.key.c_str());
    else
        doc.ini.SetValue(write.section.c_str(), write.key.c_str(), write.value.c_str(), nullptr,
                         /*a_bForceReplace=*/true);
}

bool CProfile::Load()
{
    // Saves killed half way (a crash, a KILL at logout) leave temporary files beside the
    // settings; none is ever read, and each may be as large as the settings. The folder is ours
    // and small, so it is looked through at every load.
    if (!m_strPath.empty()) {
        RemoveStaleTemporaryFiles(FolderOf(m_strPath));
        RemoveEarlierFormTemporaryFiles(m_strPath);
    }
    std::string text;
    ReadOutcome outcome = ReadWholeFile(m_strPath, text);
    std::unique_ptr<Document> doc =
        outcome == ReadOutcome::read ? Document::Parse(std::move(text)) : std::make_unique<Document>();
    if (!doc)
        doc = std::make_unique<Document>();
    for (const Write& write : m_pendingWrites)
        Apply(*doc, write);
    m_pDocument = std::move(doc);
    m_failure = outcome != ReadOutcome::failed ? Failure::none
                : IsTooLarge(m_strPath)        ? Failure::tooLarge
                                               : Failure::unreadable;
    return outcome != ReadOutcome::failed;
}

std::string CProfile::GetString(const std::string& section, const std::string& key,
                                const std::string& def) const
{
    if (!IsStorableSection(section) || !IsStorableKey(key))
        return Capped(def);
    const char* value = m_pDocument->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return Capped(value != nullptr ? std::string(value) : def);
}

std::string CProfile::GetLongString(const std::string& section, const std::string& key, const std::string& def) const
{
    if (!IsStorableSection(section) || !IsStorableKey(key))
        return Capped(def, kMaxLongValueChars);
    const char* value = m_pDocument->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return Capped(value != nullptr ? std::string(value) : def, kMaxLongValueChars);
}

int CProfile::GetInt(const std::string& section, const std::string& key, int def) const
{
    if (!IsStorableSection(section) || !IsStorableKey(key))
        return def;
    const char* value = m_pDocument->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return value != nullptr ? ParseProfileInt(value) : def;
}

void CProfile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    if (!IsStorableSection(section) || !IsStorableKey(key))
        return;
    // Stored as a reload would read it back, so that reads before and after a Save agree.
    Write write{section, key, !IsStorableValue(value), IsStorableValue(value) ? TrimBlanks(value) : std::string()};
    Apply(*m_pDocument, write);
    AddPending(std::move(write));
}

void CProfile::WriteInt(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void CProfile::DeleteSection(const std::string& section)
{
    if (!IsStorableSection(section))
        return;
    Write write{section, std::string(), true, std::string()};
    Apply(*m_pDocument, write);
    AddPending(std::move(write));
}

void CProfile::AddPending(Write write)
{
    // A later write of a key replaces an earlier one of it, and removing a section replaces
    // every earlier write in it; names match as the file's lookups match them.
    std::erase_if(m_pendingWrites, [&](const Write& earlier) {
        return SameName(earlier.section, write.section) &&
               (write.key.empty() || (!earlier.key.empty() && SameName(earlier.key, write.key)));
    });
    m_pendingWrites.push_back(std::move(write));
}

bool CProfile::Save()
{
    if (m_strPath.empty())
        return SaveLocked();  // nowhere to save: that fails, or succeeds with nothing to write
    const std::string folder = FolderOf(m_strPath);
    if (!FolderExists(folder)) {
        // No file to keep; with nothing to write no folder appears either.
        if (m_pendingWrites.empty())
            return true;
        if (!CreateFolders(folder))
            return false;
    }
    const SaveLock lock(folder, kLockWaitMilliseconds);
    // Another save that holds the lock this long is stuck: better no save than one that undoes
    // its keys. Where no lock can be had at all (a file system without locks), the save goes
    // ahead alone.
    if (lock.Get() == SaveLock::State::busy) {
        m_failure = Failure::busy;
        return false;
    }
    return SaveLocked();
}

bool CProfile::SaveLocked()
{
    try {
        // The writes are applied to the file as it is now, as the original functions did with
        // every single write: whatever another program (or another instance of this one) has
        // put there since our Load survives, except the keys written here.
        std::string onDisk;
        ReadOutcome outcome = ReadWholeFile(m_strPath, onDisk);
        if (outcome == ReadOutcome::failed) {
            m_failure = IsTooLarge(m_strPath) ? Failure::tooLarge : Failure::unreadable;
            return false;
        }
        m_failure = Failure::none;
        if (outcome == ReadOutcome::missing && m_pendingWrites.empty())
            return true;  // nothing to keep and nothing to write: no empty file appears
        std::unique_ptr<Document> doc =
            outcome == ReadOutcome::read ? Document::Parse(onDisk) : std::make_unique<Document>();
        if (!doc)
            return false;
        for (const Write& write : m_pendingWrites)
            Apply(*doc, write);
        std::string text = doc->Serialize();
        // A file that the next load would refuse is not written: the one there stays readable.
        if (text.size() > kMaxWholeFileBytes) {
            m_failure = Failure::tooLarge;
            return false;
        }
        if (outcome != ReadOutcome::read || text != onDisk) {
            if (!ReplaceFileAtomically(m_strPath, text)) {
                m_failure = Failure::notWritten;
                return false;
            }
        }
        m_pDocument = std::move(doc);
        m_pendingWrites.clear();
        return true;
    } catch (const std::exception&) {
        m_failure = Failure::notWritten;
        return false;  // out of memory: the file is untouched and the writes stay pending
    }
}

std::string CProfile::DefaultPath(const std::string& exeBaseName)
{
    std::string name = exeBaseName.substr(exeBaseName.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    std::string configHome = XdgConfigHome();
    if (configHome.empty())
        return {};
    // A folder of our own keeps the temporary file of each save (and any left by a crash) out of
    // the shared config folder.
    return configHome + "/" + name + "/" + name + ".INI";
}
