// What a later start sends to the window that is open over the local socket: the files to open,
// as the file system's bytes, in one frame of big-endian 32-bit words: the length of the rest, a
// tag, the number of paths, then each path as its length and its bytes. The window answers one
// byte once it has them.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

inline constexpr quint32 kMaxInstanceMessageBytes = 16u << 20;  // far beyond any list of paths
inline constexpr char kInstanceAccepted = 'k';

QByteArray EncodeInstanceMessage(const QByteArrayList& paths);

// The paths from a whole frame at the start of bytes; consumed is set to the frame's length.
// Empty optional while the frame is incomplete; invalid is set for bytes that can never become
// a frame (a length beyond the bound, a body that is no list of paths).
std::optional<QByteArrayList> DecodeInstanceMessage(const QByteArray& bytes, qsizetype& consumed, bool& invalid);
