// The temporary files our atomic replacements write beside their targets: how they are named, so
// that they can be told apart from anything else in a folder; the removal of the ones in the
// making when the process is asked to stop; and the removal of ones a killed process left.
//
// A temporary file of ours is named ".<target's name>.zorbu-tmp-<pid>-<n>" (the target's name
// shortened when the whole would be too long for the file system) and is held under an exclusive
// flock by the process writing it, for as long as it writes. The system drops that lock however
// the process ends, so a file whose lock can be taken, and whose process is gone, is one that
// nobody will ever finish.
#pragma once

#include <string>

// A fresh name for a temporary file beside target (same folder); unique among processes (the
// pid) and among the calls of this one (a counter).
std::string TemporaryNameFor(const std::string& target);

// Whether a file name (no folder part) is one TemporaryNameFor gives, and the pid it names.
bool IsOurTemporaryName(const std::string& name, long* pid = nullptr);

// Removes the temporary files of ours in the folder that no process is writing any more. Names
// of other forms are never touched, nor anything but regular files. Returns how many it removed.
// A folder that cannot be read is left as it is.
int RemoveStaleTemporaryFiles(const std::string& folder);

// Our saves named their temporary files "<target>.tmp-<pid>-<n>" before; removes those of the
// target whose process is gone. Only beside a target we know (the settings file), as the form
// is not distinctive enough to look for in any folder.
int RemoveEarlierFormTemporaryFiles(const std::string& target);

// The temporary files being written now, for the signal handler below: registered once created
// and locked, unregistered once renamed or removed. A file that finds no free place (more than a
// few dozen at once) is simply not removed on a signal; the next start removes it as stale.
// Returns the place to hand to UnregisterTemporaryFile, or -1.
int RegisterTemporaryFile(const std::string& path);
void UnregisterTemporaryFile(int place);

// From here on SIGINT, SIGTERM and SIGHUP remove every registered temporary file, then end the
// process as the signal would have (the default action, re-raised), so that a stopped write
// leaves neither a partial output nor a temporary file. For programs whose work is writing
// files (a render); a program with handlers of its own keeps them and removes stale files later.
void RemoveTemporaryFilesOnSignals();
