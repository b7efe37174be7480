// The user's audio settings as the module document reads them each time it opens a file: the
// main frame's role in the window, the command line's options in the terminal player.
#pragma once

#include "playback_options.h"

class IAudioSettings {
public:
    virtual ~IAudioSettings() = default;

    // A QualityIndex as stored; values outside 0..11 count as 0 (see quality.h).
    virtual int Quality() const = 0;
    // Nonzero: a song starts again at its end instead of stopping.
    virtual bool Loop() const = 0;
    // How the engine plays the song; the defaults play it as the classic player does.
    virtual PlaybackOptions Playback() const { return {}; }
};
