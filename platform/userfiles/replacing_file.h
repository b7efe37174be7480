// A file written in full beside its target and put in the target's place in one step: until
// Commit the target is untouched (or absent), and afterwards it is the complete new file. Used
// for everything we write that a user or a later start may rely on: renders, settings, playlists.
//
//     ReplacingFile file;
//     if (!file.Open(path)) report(file.Error());
//     ... write through file.Descriptor() (pwrite to rewrite a header is fine) ...
//     if (!file.Commit()) report(file.Error());   // else the target holds the new bytes
//
// Destroying it uncommitted removes the temporary file (Abandon). A symbolic link is followed,
// so that the file it points to is the one replaced and the link survives; an existing file's
// mode is kept. Opening also removes stale temporary files of ours from the folder (a process
// killed mid-write leaves one), once per folder in a process.
#pragma once

#include <string>

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file (the folder must exist). False with Error() set on failure.
    bool Open(const std::string& path);

    int Descriptor() const { return m_fd; }

    // Flushes the file to the disk, closes it and renames it over the target. On failure the
    // temporary file is removed, the target is untouched and Error() is set.
    bool Commit();

    // Closes and removes the temporary file; the target is untouched.
    void Abandon();

    // The errno of the last failure.
    int Error() const { return m_nError; }
    // The file that Commit replaces (a symbolic link's target).
    const std::string& Target() const { return m_strTarget; }
    const std::string& TemporaryPath() const { return m_strTemporary; }

private:
    bool Fail(int error);

    int m_fd = -1;
    int m_nPlace = -1;
    int m_nError = 0;
    std::string m_strTarget;
    std::string m_strTemporary;
};

// Removes the stale temporary files of ours from the folder, the first time a process asks for
// that folder (a later call for the same folder does nothing).
void RemoveStaleTemporaryFilesOnce(const std::string& folder);
