// The terminal player's status line: state, time heard against the song's length, order and
// row, a small level bar per channel where the line has room, and a bar for the place in the
// song.
#pragma once

#include <cstdint>
#include <string>

struct PlayStatus {
    bool bPlaying = false;
    std::uint64_t nPlayedMs = 0;      // the song's playing time heard
    std::uint32_t nDurationS = 0;     // what the song's end plays: a pass, or the passes and the fade
    std::int32_t nPosition = 0;       // SongPosition heard
    std::int32_t nPositionEnd = 0;    // song length x 64; 0 for an empty song
    int nVolume = 100;                // percent; shown only below 100
    // Each channel's meter, 0 to 1; no bars for 0 channels.
    std::uint32_t nChannels = 0;
    double levels[16] = {};
};

// One line of at most `width` columns (wider terminals get a longer bar), no line break:
//   "playing 0:12 / 1:30  order   3/12  row 17  ##-- #--- ---- ###-  [#######-------------]"
// with "vol 80 %  " after the row when the volume is below 100.
// The level bars take 4 columns each, fewer on a narrower line, and none where even one column
// each would leave the place bar too short.
std::string FormatStatus(const PlayStatus& status, int width);

// "m:ss", or "h:mm:ss" from an hour on.
std::string FormatClock(std::uint64_t seconds);
