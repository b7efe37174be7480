#include "uri_list.h"

namespace {

constexpr char kFileScheme[] = "file:";
constexpr char kThisHost[] = "localhost";

// The path part of a file URL, still percent-encoded; empty when the URL is not for a file here.
QByteArray EncodedLocalPath(QByteArray url)
{
    const qsizetype schemeSize = qsizetype(sizeof kFileScheme) - 1;
    if (url.size() <= schemeSize || url.left(schemeSize).toLower() != kFileScheme)
        return {};
    url.remove(0, schemeSize);
    if (url.startsWith("//")) {
        const qsizetype pathStart = url.indexOf('/', 2);
        if (pathStart < 0)
            return {};
        const QByteArray host = url.mid(2, pathStart - 2);
        if (!host.isEmpty() && host.toLower() != kThisHost)
            return {};
        url.remove(0, pathStart);
    }
    if (!url.startsWith('/'))
        return {};
    for (const char end : {'?', '#'}) {
        const qsizetype at = url.indexOf(end);
        if (at >= 0)
            url.truncate(at);
    }
    return url;
}

}  // namespace

QByteArrayList LocalFilesInUriList(const QByteArray& uriList)
{
    QByteArrayList files;
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed();  // the CR of a CRLF line end, and stray blanks
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArray path = QByteArray::fromPercentEncoding(EncodedLocalPath(line));
        if (!path.isEmpty() && !path.contains('\0'))
            files.append(path);
    }
    return files;
}
