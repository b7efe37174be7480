#include "queue_settings.h"

#include <QByteArrayList>

#include <string>

#include "play_queue.h"
#include "profile.h"

namespace {

constexpr char kSection[] = "Play Queue";
constexpr char kCountKey[] = "Count";
constexpr char kCurrentKey[] = "Current";
// More entries than any folder we queue would give: a count beyond it is a damaged file.
constexpr int kMaxEntries = 1000000;

std::string EntryKey(int index)
{
    return "File" + std::to_string(index + 1);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

QByteArray EscapeQueuePath(const QByteArray& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray text;
    text.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        const bool atAnEnd = i == 0 || i == path.size() - 1;
        if (c == '%' || c < 0x20 || c == 0x7F || (atAnEnd && IsBlank(static_cast<char>(c)))) {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 0x0F];
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

QByteArray UnescapeQueuePath(const QByteArray& text)
{
    QByteArray path;
    path.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(text[i + 1]) << 4 | HexValue(text[i + 2]));
            i += 2;
        } else {
            path += text[i];
        }
    }
    return path;
}

int ReadQueue(const CProfile& profile, CPlayQueue& queue)
{
    queue.Clear();
    const int count = profile.GetInt(kSection, kCountKey, 0);
    if (count <= 0 || count > kMaxEntries)
        return CPlayQueue::kNone;
    const int current = profile.GetInt(kSection, kCurrentKey, 0) - 1;
    QByteArrayList paths;
    int currentRow = CPlayQueue::kNone;
    for (int i = 0; i < count; ++i) {
        const QByteArray path =
            UnescapeQueuePath(QByteArray::fromStdString(profile.GetLongString(kSection, EntryKey(i), "")));
        if (path.isEmpty())
            continue;
        if (i == current)
            currentRow = static_cast<int>(paths.size());
        paths.append(path);
    }
    queue.Append(paths);
    return currentRow;
}

void WriteQueue(CProfile& profile, const CPlayQueue& queue)
{
    profile.DeleteSection(kSection);
    if (queue.Count() == 0)
        return;
    profile.WriteInt(kSection, kCountKey, queue.Count());
    profile.WriteInt(kSection, kCurrentKey, queue.Current() + 1);
    for (int i = 0; i < queue.Count(); ++i)
        profile.WriteString(kSection, EntryKey(i), EscapeQueuePath(queue.At(i).path).toStdString());
}
