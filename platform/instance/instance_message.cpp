#include "instance_message.h"

namespace {

constexpr quint32 kTag = 0x5A524231;  // "ZRB1"
constexpr qsizetype kWordBytes = 4;

void AppendWord(QByteArray& bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>(value >> shift & 0xFF));
}

// The big-endian word at offset; false when fewer than four bytes are left.
bool ReadWord(const QByteArray& bytes, qsizetype& offset, qsizetype end, quint32& value)
{
    if (end - offset < kWordBytes)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<quint8>(bytes[offset + i]);
    offset += kWordBytes;
    return true;
}

}  // namespace

bool IsInstancePathList(const QByteArrayList& paths)
{
    if (static_cast<quint64>(paths.size()) > kMaxInstancePaths)
        return false;
    for (const QByteArray& path : paths)
        if (!IsInstancePath(path))
            return false;
    return true;
}

std::vector<QByteArrayList> InstanceMessageBatches(const QByteArrayList& paths)
{
    // The frame's own words: its length, the tag and the count.
    constexpr quint64 kFrameWords = 3 * kWordBytes;
    std::vector<QByteArrayList> batches(1);
    quint64 bytes = kFrameWords;
    for (const QByteArray& path : paths) {
        const quint64 more = kWordBytes + static_cast<quint64>(path.size());
        if (!batches.back().isEmpty() && (static_cast<quint64>(batches.back().size()) >= kMaxInstancePaths ||
                                          bytes + more > kMaxInstanceMessageBytes)) {
            batches.emplace_back();
            bytes = kFrameWords;
        }
        batches.back().append(path);
        bytes += more;
    }
    return batches;
}

QByteArray EncodeInstanceMessage(const QByteArrayList& paths)
{
    QByteArray body;
    AppendWord(body, kTag);
    AppendWord(body, static_cast<quint32>(paths.size()));
    for (const QByteArray& path : paths) {
        AppendWord(body, static_cast<quint32>(path.size()));
        body += path;
    }
    QByteArray frame;
    AppendWord(frame, static_cast<quint32>(body.size()));
    return frame + body;
}

std::optional<QByteArrayList> DecodeInstanceMessage(const QByteArray& bytes, qsizetype& consumed, bool& invalid)
{
    consumed = 0;
    invalid = false;
    qsizetype at = 0;
    quint32 size = 0;
    if (!ReadWord(bytes, at, bytes.size(), size))
        return std::nullopt;
    if (size > kMaxInstanceMessageBytes) {
        invalid = true;
        return std::nullopt;
    }
    if (bytes.size() - at < static_cast<qsizetype>(size))
        return std::nullopt;
    // Every count and length is held to the bytes that are there before anything is made of it.
    const qsizetype end = at + static_cast<qsizetype>(size);
    quint32 tag = 0;
    quint32 count = 0;
    invalid = true;
    if (!ReadWord(bytes, at, end, tag) || tag != kTag || !ReadWord(bytes, at, end, count) ||
        count > kMaxInstancePaths || count > static_cast<quint32>((end - at) / kWordBytes))
        return std::nullopt;
    QByteArrayList paths;
    paths.reserve(static_cast<qsizetype>(count));
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!ReadWord(bytes, at, end, length) || length > kMaxInstancePathBytes ||
            length > static_cast<quint32>(end - at))
            return std::nullopt;
        paths.append(bytes.mid(at, static_cast<qsizetype>(length)));
        at += static_cast<qsizetype>(length);
    }
    if (at != end)
        return std::nullopt;
    invalid = false;
    consumed = end;
    return paths;
}
