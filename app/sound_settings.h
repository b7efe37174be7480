// The sound options as the settings file keeps them: keys of ours in the Audio section, beside
// the classic Quality, Loop and Path, which keep their forms.
//
//   Playback=classic | protracker      (the rules the song plays by)
//   Separation=classic | 0..100        (classic: the fixed cross-mix)
//   Interpolation=linear | none | sinc
//   AmigaOutput=off | a500 | a1200
//   EndPolicy=once | loop | times      (how a song ends; see SongEndSetting)
//   Loops=1..99                        (passes played with EndPolicy=times)
//   FadeSeconds=0..60                  (the fade after the last of them)
//
// A value that is none of these (a file edited by hand) counts as the default; a number outside
// its range is brought to the nearest end of it.
#pragma once

#include <cstdint>

#include "playback_options.h"

class CProfile;

void ReadSoundSettings(const CProfile& profile, PlaybackOptions& options);
void WriteSoundSettings(CProfile& profile, const PlaybackOptions& options);

// How a song ends in the window: once, looped for ever (the classic Loop), or a number of passes
// then a fade. The classic Loop key keeps its meaning and wins: a Loop=1 written by a program
// that knows nothing of EndPolicy still loops. Loops and FadeSeconds are kept whichever policy
// is chosen, so that the dialog offers them again.
enum class EndPolicy : std::uint8_t { kOnce, kLoop, kTimes };

inline constexpr NamedChoice<EndPolicy> kEndPolicies[] = {
    {EndPolicy::kOnce, "once", "the song ends where it ends"},
    {EndPolicy::kLoop, "loop", "the song starts again at its end, for ever"},
    {EndPolicy::kTimes, "times", "a number of passes, then a fade"},
};

struct SongEndSetting {
    static constexpr std::uint32_t kMinLoops = 1, kMaxLoops = 99, kDefaultLoops = 2;
    static constexpr std::uint32_t kMaxFadeSeconds = 60, kDefaultFadeSeconds = 10;

    EndPolicy policy = EndPolicy::kOnce;
    std::uint32_t loops = kDefaultLoops;
    std::uint32_t fadeSeconds = kDefaultFadeSeconds;

    // What the engine is given: passes and a fade for kTimes, the loop flag's way otherwise.
    SongEnd ToSongEnd() const;
    // The same setting with its policy made to agree with the classic loop flag: loop for ever
    // when it is set, and once instead of a loop it no longer asks for.
    SongEndSetting WithLoop(bool loop) const;

    bool operator==(const SongEndSetting&) const = default;
};

SongEndSetting ReadSongEndSetting(const CProfile& profile, bool loop);
void WriteSongEndSetting(CProfile& profile, const SongEndSetting& setting);
