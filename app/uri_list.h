// The local files a "text/uri-list" names (what a drop carries), as the file system's bytes.
// QUrl would turn bytes of a name that are not valid UTF-8 into replacement characters, and the
// file could then not be opened; here the URL's percent-escapes are decoded into bytes directly.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

// One path per "file:" URL, in list order. Comment lines, other schemes, URLs that name another
// host, and paths that are empty or hold a NUL byte are left out; "localhost" counts as this
// machine. A query or fragment is not part of the path.
QByteArrayList LocalFilesInUriList(const QByteArray& uriList);
