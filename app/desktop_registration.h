// How the program makes itself known to the desktop. Run from a build tree it writes a desktop
// entry of its own for the document type, as it always has. An install brought its entry with it
// (<prefix>/share/applications/zorbu.desktop beside <prefix>/bin), and the program then writes
// none into the user's folders: what the package put there goes with the package. Either way it
// becomes the default application of module files only when the user has chosen so (Setup) and
// has no other.
#pragma once

#include <QString>

// Whether the program at exePath runs from an install that brought its desktop entry.
bool RunsFromInstall(const QString& exePath);

// At start, and when the user has just chosen to make the player the default. Failures are not
// the user's concern and are not reported.
void RegisterWithDesktop(const QString& exePath, const char* iconName, bool makeDefault);
