// A tone song rendered through the engine and measured: what the sound options do to a pure
// tone. The tone's exact pitch is the voice's step (step / 1024 points per output frame).
#pragma once

#include <cstdint>

#include "playback_options.h"
#include "tone_song.h"

namespace tone {

struct ToneMeasurement {
    double hz = 0.0;              // the tone as played
    double paulaRate = 0.0;       // points per second the voice plays
    double thdPlusNoiseDb = 0.0;  // everything else against the tone
    // The tone's level against the level the held points carry at its frequency (the sample's
    // amplitude x the volume over the channel count, times the hold's own sin(x)/x droop): for
    // the Amiga output, the response of its filters.
    double responseDb = 0.0;
    bool ok = false;              // the song loaded and played
};

// One second of the song at `rate`, 16-bit mono, past its first 2000 frames.
ToneMeasurement MeasureToneSong(const ToneSongSpec& spec, const PlaybackOptions& options, std::uint32_t rate = 44100);

}  // namespace tone
