// The four most recently opened files, newest first, kept in the settings file under
// "Recent File List" as "File1" to "File4". Entries are paths in the file system's own bytes,
// stored in the settings file as they are, so that a name that is not valid text still opens.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class CProfile;

class CRecentFileList {
public:
    static constexpr int kSize = 4;
    static constexpr int kMaxDisplayLength = 30;  // characters of a path in the menu

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    const QByteArray& operator[](int index) const { return m_arrNames[index]; }
    const QByteArrayList& Names() const { return m_arrNames; }

    // Puts the path first; an entry already holding it moves up instead of repeating.
    void Add(const QByteArray& path);
    void Remove(int index);

    // Empty and missing keys are skipped, so the list has no holes.
    void ReadList(const CProfile& profile);
    // Slots without a file are written empty, so that a removed file does not come back.
    void WriteList(CProfile& profile) const;

    // The menu text of an entry: "&1 name" with the path shortened to fit, a file in the current
    // folder by its name alone, and "&" doubled so that it shows. Bytes that are not valid text
    // show as replacement characters.
    QString GetMenuText(int index, const QString& currentDir) const;

private:
    QByteArrayList m_arrNames;
};

// A path of more than maxLength characters loses folders after the root ("/.../music/a.mod");
// the file's name itself is always kept.
QString AbbreviatePath(const QString& path, int maxLength);
