#include "song_text.h"

#include <cstring>

#include "module_file.h"
#include "tracker_module.h"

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

namespace {

// A PC tracker's song as its file holds it: every instrument's name, then every sample's, then
// the song's message (Impulse Tracker's), each part only where the file has one. The names are
// the DOS trackers' 8-bit text, shown as Latin-1 as a MOD file's are.
QString BuildTrackerText(const CModuleFile& module, const tracker::Song& song)
{
    const auto latin1 = [](const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); };
    QString text = SongTitleLine(latin1(song.title), module.GetSongDuration());
    for (const tracker::Instrument& instrument : song.instruments) {
        if (!instrument.name.empty())
            text += QLatin1Char('\n') + latin1(instrument.name);
    }
    if (!song.instruments.empty() && !song.samples.empty())
        text += QLatin1Char('\n');
    for (const tracker::Sample& sample : song.samples) {
        if (!sample.name.empty())
            text += QLatin1Char('\n') + latin1(sample.name);
    }
    if (!song.message.empty())
        text += QStringLiteral("\n\n") + latin1(song.message);
    return text;
}

}  // namespace

QString BuildSongText(const CModuleFile& module)
{
    if (const tracker::TrackerModule* tracker = module.Tracker())
        return BuildTrackerText(module, tracker->GetSong());
    QString text = SongTitleLine(ModuleName(module.m_szNames[0]), module.GetSongDuration());
    for (unsigned slot = 1; slot <= CModuleFile::kMaxSamples; ++slot) {
        const QString name = ModuleName(module.m_szNames[slot]);
        if (!name.isEmpty())
            text += QLatin1Char('\n') + name;
    }
    return text;
}
