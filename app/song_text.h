// The text the view shows for a loaded song: the title in double quotes with the playing time,
// then the name of every sample (and instrument) that has one, a line each.
#pragma once

#include <QString>

class CModuleFile;

// "\"title\", 3mn5s" followed by "\n" and a name for each named sample of slots 1 to 31; for a
// song of the PC trackers' formats, every named instrument, every named sample and the song's
// message.
QString BuildSongText(const CModuleFile& module);

// The pieces, for a text built from values rather than a module.
QString SongTitleLine(const QString& title, unsigned durationSeconds);
QString ModuleName(const char (&slot)[32]);
