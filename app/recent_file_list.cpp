#include "recent_file_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>

#include "profile.h"

namespace {

constexpr char kSection[] = "Recent File List";

std::string EntryKey(int index)
{
    return "File" + std::to_string(index + 1);
}

}  // namespace

void CRecentFileList::Add(const QByteArray& path)
{
    m_arrNames.removeAll(path);
    m_arrNames.prepend(path);
    while (m_arrNames.size() > kSize)
        m_arrNames.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_arrNames.size())
        m_arrNames.removeAt(index);
}

void CRecentFileList::ReadList(const CProfile& profile)
{
    m_arrNames.clear();
    for (int i = 0; i < kSize; ++i) {
        const QByteArray name = QByteArray::fromStdString(profile.GetString(kSection, EntryKey(i), ""));
        if (!name.isEmpty() && !m_arrNames.contains(name))
            m_arrNames.append(name);
    }
}

void CRecentFileList::WriteList(CProfile& profile) const
{
    for (int i = 0; i < kSize; ++i)
        profile.WriteString(kSection, EntryKey(i), i < m_arrNames.size() ? m_arrNames[i].toStdString() : "");
}

QString CRecentFileList::GetMenuText(int index, const QString& currentDir) const
{
    const QString path = QFile::decodeName(m_arrNames[index]);
    const QFileInfo info(path);
    QString shown = QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(currentDir)
                        ? info.fileName()
                        : AbbreviatePath(path, kMaxDisplayLength);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

QString AbbreviatePath(const QString& path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    const QString ellipsis = QStringLiteral("...");
    QStringList parts = path.split(QLatin1Char('/'));
    const QString name = parts.takeLast();
    const QString root = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    if (!root.isEmpty() && !parts.isEmpty())
        parts.removeFirst();  // the empty part before the leading "/"
    QString tail = QLatin1Char('/') + name;
    if (root.size() + ellipsis.size() + tail.size() > maxLength)
        return name;
    while (!parts.isEmpty()) {
        const QString longer = QLatin1Char('/') + parts.last() + tail;
        if (root.size() + ellipsis.size() + longer.size() > maxLength)
            break;
        tail = longer;
        parts.removeLast();
    }
    return root + ellipsis + tail;
}
