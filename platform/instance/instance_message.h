// What a later start sends to the window that is open over the local socket: the files to open,
// as the file system's bytes, in one frame of big-endian 32-bit words: the length of the rest, a
// tag, the number of paths, then each path as its length and its bytes. The window answers one
// byte once it has them; several frames may follow one another on one connection, each answered.
//
// Every door of the window is bounded, over the socket and the session bus alike: a path is at
// most what the system takes (PATH_MAX; a longer one could never be opened), a message holds at
// most kMaxInstancePaths of them in kMaxInstanceMessageBytes, and a later start with more sends
// them in several messages. Anything beyond is refused at once, without reading on.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>
#include <vector>

inline constexpr quint32 kMaxInstancePathBytes = 4096;
inline constexpr quint32 kMaxInstancePaths = 1024;
inline constexpr quint32 kMaxInstanceMessageBytes = 1u << 20;
inline constexpr char kInstanceAccepted = 'k';

// Whether a message may hold the path.
inline bool IsInstancePath(const QByteArray& path)
{
    return static_cast<quint64>(path.size()) <= kMaxInstancePathBytes;
}
// Whether one message may hold the paths (their count and each path's length; the bytes of a
// frame are checked as it is decoded).
bool IsInstancePathList(const QByteArrayList& paths);

// The paths (each one IsInstancePath) as the messages that carry them, in order: each within
// the bounds, and one empty message for no paths.
std::vector<QByteArrayList> InstanceMessageBatches(const QByteArrayList& paths);

QByteArray EncodeInstanceMessage(const QByteArrayList& paths);

// The paths from a whole frame at the start of bytes; consumed is set to the frame's length.
// Empty optional while the frame is incomplete; invalid is set for bytes that can never become
// a frame (a length beyond the bound, a body that is no list of paths, more paths or a longer
// path than a message may hold).
std::optional<QByteArrayList> DecodeInstanceMessage(const QByteArray& bytes, qsizetype& consumed, bool& invalid);
