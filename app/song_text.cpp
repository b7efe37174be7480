#include "song_text.h"

#include <cstring>

#include "module_file.h"

QString ModuleName(const char (&slot)[32])
{
    // Module names are 8-bit text from the Amiga; Latin-1 shows them as they were typed.
    return QString::fromLatin1(slot, static_cast<qsizetype>(strnlen(slot, sizeof slot)));
}

QString SongTitleLine(const QString& title, unsigned durationSeconds)
{
    // One pass, so that a title holding "%2" is shown as it is.
    return QStringLiteral("\"%1\", %2mn%3s")
        .arg(title, QString::number(durationSeconds / 60), QString::number(durationSeconds % 60));
}

QString BuildSongText(const CModuleFile& module)
{
    QString text = SongTitleLine(ModuleName(module.m_szNames[0]), module.GetSongDuration());
    for (unsigned slot = 1; slot <= CModuleFile::kMaxSamples; ++slot) {
        const QString name = ModuleName(module.m_szNames[slot]);
        if (!name.isEmpty())
            text += QLatin1Char('\n') + name;
    }
    return text;
}
