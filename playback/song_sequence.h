// What comes after the song the document plays, so that one song follows another on the open
// device without a gap: the play queue in the window, the files of the command line in the
// terminal. Each song is known to the document by a token of the sequence's own (a queue entry,
// a place in a list), which it hands back.
#pragma once

#include <QByteArray>

#include <cstdint>

#include "load_failure.h"

struct QueuedSong {
    QByteArray path;           // empty: nothing follows
    std::uint64_t nToken = 0;
};

class ISongSequence {
public:
    virtual ~ISongSequence() = default;

    // The song to follow the one with this token, asked when the renderer comes to that song's
    // end. An empty path ends playback there.
    virtual QueuedSong SongAfter(std::uint64_t token) = 0;
    // The song did not load and is passed over; the document asks for the one after it next.
    virtual void SongSkipped(std::uint64_t token, const LoadFailure& why) = 0;
};
