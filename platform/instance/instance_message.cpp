#include "instance_message.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint32 kTag = 0x5A524231;  // "ZRB1"
constexpr qsizetype kLengthBytes = 4;

quint32 BigEndian32(const QByteArray& bytes)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<quint8>(bytes[i]);
    return value;
}

}  // namespace

QByteArray EncodeInstanceMessage(const QByteArrayList& paths)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << kTag << paths;
    QByteArray frame;
    const auto size = static_cast<quint32>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(static_cast<char>(size >> shift & 0xFF));
    return frame + body;
}

std::optional<QByteArrayList> DecodeInstanceMessage(const QByteArray& bytes, qsizetype& consumed, bool& invalid)
{
    consumed = 0;
    invalid = false;
    if (bytes.size() < kLengthBytes)
        return std::nullopt;
    const quint32 size = BigEndian32(bytes);
    if (size > kMaxInstanceMessageBytes) {
        invalid = true;
        return std::nullopt;
    }
    if (bytes.size() - kLengthBytes < static_cast<qsizetype>(size))
        return std::nullopt;
    QDataStream in(bytes.mid(kLengthBytes, size));
    quint32 tag = 0;
    QByteArrayList paths;
    in >> tag >> paths;
    if (in.status() != QDataStream::Ok || tag != kTag || !in.atEnd()) {
        invalid = true;
        return std::nullopt;
    }
    consumed = kLengthBytes + static_cast<qsizetype>(size);
    return paths;
}
