// The settings file: sections of "Key=Value" lines, named after the executable.
//
// Reads keep the lookups of the original initialisation-file functions: section and key names
// match without regard to ASCII case, a value is at most 259 characters, and the first of
// duplicate keys is the one read. Writes are collected in memory and reach the disk on Save,
// which applies them to the file as it is on disk at that moment and replaces the file in one
// step; everything else in the file (other programs' sections and keys, comments, their order)
// is kept. A value containing a line break or a NUL byte cannot be held by a line of the file:
// writing one removes the key instead, so that it can neither inject lines nor leave a stale
// value behind. Blanks around a value are not kept, as in any such file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CProfile {
public:
    static constexpr std::size_t kMaxValueChars = 259;  // the fixed buffers the values came in
    static constexpr std::size_t kMaxLongValueChars = 16384;

    explicit CProfile(std::string path);
    ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // Reads the file. A missing file (or folder) is an empty profile and true; a file that
    // exists but cannot be read is false, and the profile is then empty. Writes made before
    // stay in force.
    bool Load();

    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def) const;
    // As GetString, for keys of ours whose values may be longer (a path, escaped for a line),
    // up to kMaxLongValueChars.
    std::string GetLongString(const std::string& section, const std::string& key, const std::string& def) const;
    // See profile_int.h for how the text reads; def only when the key is absent.
    int GetInt(const std::string& section, const std::string& key, int def) const;

    // Names that no line of the file could hold (empty, with a line break, a section name with
    // ']', a key with '=' or starting with ';', '#' or '[', blanks at either end) are ignored.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInt(const std::string& section, const std::string& key, int value);
    // Removes the section and every key in it; keys written to it afterwards start it afresh.
    void DeleteSection(const std::string& section);

    // False, with the file untouched, when the file exists but cannot be read or when it cannot
    // be replaced (a read-only folder, a full disk). The folder is created when missing. Never
    // throws. Saves of several processes take turns: each holds a lock on the settings' folder
    // from reading the file to replacing it, so that no save undoes another's keys; a lock that
    // stays taken for kLockWaitMilliseconds fails the save.
    bool Save();
    static constexpr int kLockWaitMilliseconds = 5000;

    // Why the last Load or Save failed, for the user.
    enum class Failure {
        none,
        unreadable,  // the file exists but cannot be read
        tooLarge,    // the file, or what a save would make of it, is beyond kMaxWholeFileBytes:
                     // it could not be read back, so it is neither read nor written
        notWritten,  // it could not be replaced (a read-only folder, a full disk)
        busy,        // another save held the lock too long
    };
    Failure LastFailure() const { return m_failure; }

    // Where the settings of an executable live: <config home>/<base name>/<base name>.INI, the
    // config home being $XDG_CONFIG_HOME or ~/.config. Any folder part of exeBaseName is dropped.
    // Empty when there is no home folder.
    static std::string DefaultPath(const std::string& exeBaseName);

    const std::string& GetPath() const { return m_strPath; }

private:
    struct Document;
    struct Write {
        std::string section, key;  // an empty key: the whole section
        bool remove;
        std::string value;
    };
    bool SaveLocked();
    // Adds a write to the pending ones, dropping those it makes moot, so that the pending writes
    // stay as many as the keys written however often a save fails.
    void AddPending(Write write);

    static void Apply(Document& doc, const Write& write);

    std::string m_strPath;
    std::unique_ptr<Document> m_pDocument;
    std::vector<Write> m_pendingWrites;  // made since the last successful Save
    Failure m_failure = Failure::none;
};
