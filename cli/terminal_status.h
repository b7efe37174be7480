// The terminal player's status line: state, time played against the song's length, order and
// row, and a bar for the place in the song.
#pragma once

#include <cstdint>
#include <string>

struct PlayStatus {
    bool bPlaying = false;
    std::uint64_t nPlayedMs = 0;      // the song's playing time heard
    std::uint32_t nDurationS = 0;     // one pass through the song
    std::int32_t nPosition = 0;       // SongPosition heard
    std::int32_t nPositionEnd = 0;    // song length x 64; 0 for an empty song
};

// One line of at most `width` columns (wider terminals get a longer bar), no line break:
//   "playing 0:12 / 1:30  order   3/12  row 17  [#######-------------]"
std::string FormatStatus(const PlayStatus& status, int width);

// "m:ss", or "h:mm:ss" from an hour on.
std::string FormatClock(std::uint64_t seconds);
