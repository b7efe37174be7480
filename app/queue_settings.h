// The play queue in the settings file, in a section of its own ("Play Queue"): "Count" entries
// "File1" to "FileN" in queue order and the current entry's number as "Current" (0 for none).
// Paths are the file system's bytes, with "%" followed by two hex digits standing for the bytes
// a line of the file could not hold as they are (line breaks and other control bytes, blanks at
// either end) and for "%" itself.
#pragma once

#include <QByteArray>

class CPlayQueue;
class CProfile;

// Replaces the queue's contents with the stored entries; an entry that is empty or absent is
// skipped. Returns the stored current entry's row, or -1.
int ReadQueue(const CProfile& profile, CPlayQueue& queue);
// Replaces the section with the queue as it is.
void WriteQueue(CProfile& profile, const CPlayQueue& queue);

QByteArray EscapeQueuePath(const QByteArray& path);
QByteArray UnescapeQueuePath(const QByteArray& text);
