#include "desktop_registration.h"

#include <QFileInfo>

#include <string>

#include "desktop_association.h"

bool RunsFromInstall(const QString& exePath)
{
    const QString entry = QFileInfo(exePath).absolutePath() + QStringLiteral("/../share/applications/")
        + QString::fromLatin1(kInstalledFileId.data(), static_cast<qsizetype>(kInstalledFileId.size()));
    return QFileInfo(entry).isFile();
}

void RegisterWithDesktop(const QString& exePath, const char* iconName, bool makeDefault)
{
    if (!RunsFromInstall(exePath)) {
        RegisterDocumentType(QFileInfo(exePath).absoluteFilePath().toStdString(), iconName, makeDefault);
        return;
    }
    if (makeDefault)
        MakeDefaultIfNone(kInstalledFileId);
}
