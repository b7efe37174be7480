// The sound options as the settings file keeps them: keys of ours in the Audio section, beside
// the classic Quality, Loop and Path, which keep their forms.
//
//   Playback=classic | protracker      (the rules the song plays by)
//   Separation=classic | 0..100        (classic: the fixed cross-mix)
//   Interpolation=linear | none | sinc
//   AmigaOutput=off | a500 | a1200
//
// A value that is none of these (a file edited by hand) counts as the default.
#pragma once

#include "playback_options.h"

class CProfile;

void ReadSoundSettings(const CProfile& profile, PlaybackOptions& options);
void WriteSoundSettings(CProfile& profile, const PlaybackOptions& options);
