// Reading a small per-user file whole, and replacing it so that a crash or a full disk at any
// moment leaves either the old contents or the new ones on disk, never a mixture.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class ReadOutcome {
    read,     // contents holds the file's bytes
    missing,  // no such file (or a folder on its way does not exist); contents is empty
    failed,   // it exists but cannot be read as a regular file, or is larger than kMaxWholeFileBytes
};

// Our per-user files hold a few kilobytes. A file far larger is not one of them, and reading it
// whole could take all the memory and minutes (a sparse file of many gigabytes costs nothing to
// make), so it is refused like a file that cannot be read.
inline constexpr std::size_t kMaxWholeFileBytes = std::size_t(32) << 20;

// Refuses anything but a regular file (a folder, a pipe, a device) without reading from it.
ReadOutcome ReadWholeFile(const std::string& path, std::string& contents);

// Creates the folder and the missing folders above it, each with mode 0700 as the XDG rules ask
// of per-user folders. True when the folder exists afterwards.
bool CreateFolders(const std::string& folder);

// Writes contents to a fresh file beside the target, flushes it to the disk and renames it over
// the target. The target's folder is created when missing. A symbolic link is followed, so that
// the file it points to is the one replaced and the link survives; an existing file's mode is
// kept. On failure the target is untouched, the temporary file is removed and the result is
// false. This is ReplacingFile (replacing_file.h) for contents held whole in memory: a process
// killed in the middle leaves at worst a temporary file of ours, which a later save removes.
bool ReplaceFileAtomically(const std::string& path, std::string_view contents);
