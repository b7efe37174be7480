#include "audio_path.h"

#include <QDir>
#include <QFileInfo>

QString ExpandAudioPath(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

AudioPathState GetAudioPathState(const QString& path)
{
    const QString expanded = ExpandAudioPath(path);
    if (expanded.isEmpty())
        return AudioPathState::Empty;
    const QFileInfo info(expanded);
    if (info.isDir())
        return AudioPathState::Folder;
    return info.exists() ? AudioPathState::NotAFolder : AudioPathState::Missing;
}

QString NearestExistingFolder(const QString& path)
{
    const QString expanded = ExpandAudioPath(path);
    if (expanded.isEmpty())
        return {};
    QString folder = QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return {};
        folder = parent;
    }
    return folder;
}
