// The Audio Path as the user writes it: "~" stands for the home folder, and the folder may be
// missing (a drive not mounted, a folder renamed), which the window says rather than hide.
#pragma once

#include <QString>

// "~" and "~/..." with the home folder; any other text as it is.
QString ExpandAudioPath(const QString& path);

enum class AudioPathState { Empty, Folder, Missing, NotAFolder };

// Of the expanded path.
AudioPathState GetAudioPathState(const QString& path);

// The folder itself when it exists, else the nearest folder above it that does (empty when
// none does, or for an empty path).
QString NearestExistingFolder(const QString& path);
