// The options of zorbu-cli that choose how the engine plays a song, shared by every command that
// loads one: one table of options, one reader and one piece of help text, so that each command
// takes them alike. An option added here reaches info, render, play and trace at once.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "arguments.h"
#include "playback_options.h"

inline constexpr std::array<OptionSpec, 1> kEngineOptionSpecs{{
    {"mode", 0, true},
}};

// Two tables of options one after the other.
template <std::size_t N, std::size_t M>
constexpr std::array<OptionSpec, N + M> Joined(const std::array<OptionSpec, N>& first, const std::array<OptionSpec, M>& then)
{
    std::array<OptionSpec, N + M> all{};
    for (std::size_t i = 0; i < N; ++i)
        all[i] = first[i];
    for (std::size_t i = 0; i < M; ++i)
        all[N + i] = then[i];
    return all;
}

// A command's own options followed by the engine's.
template <std::size_t N>
constexpr auto WithEngineOptions(const std::array<OptionSpec, N>& own)
{
    return Joined(own, kEngineOptionSpecs);
}

// The engine's options given (and the sound options, for a command that takes them), over the
// defaults. Nothing for a bad value, and `error` says which and why.
std::optional<PlaybackOptions> ReadEngineOptions(const ParsedArgs& parsed, std::string& error);

// The lines --help shows for them, their descriptions starting at `column` as the command's own.
std::string EngineOptionsHelp(std::size_t column);

// How the song ends, for the commands that play it through (render, play): --loops N plays N
// passes, --fade S then S seconds more under a linear ramp to silence.
inline constexpr std::array<OptionSpec, 2> kSongEndOptionSpecs{{
    {"loops", 0, true},
    {"fade", 0, true},
}};

// A command's own options followed by those of the song's end.
template <std::size_t N>
constexpr auto WithSongEndOptions(const std::array<OptionSpec, N>& own)
{
    return Joined(own, kSongEndOptionSpecs);
}

// Sets options.end from --loops and --fade (a fade alone follows one pass). False for a bad
// value, or with loop (--loop, which plays for ever), and `error` says why.
bool ReadSongEndOptions(const ParsedArgs& parsed, bool loop, PlaybackOptions& options, std::string& error);

// The lines --help shows for them, as EngineOptionsHelp.
std::string SongEndOptionsHelp(std::size_t column);

// How the song sounds, for the commands that make sound (render, play): stereo separation,
// interpolation, the Amiga's output, channels muted (--mute LIST) or heard alone (--solo LIST),
// channel numbers from 1, comma-separated, and the listener's volume (--volume P).
inline constexpr std::array<OptionSpec, 6> kSoundOptionSpecs{{
    {"separation", 0, true},
    {"interpolation", 0, true},
    {"amiga", 0, true},
    {"mute", 0, true},
    {"solo", 0, true},
    {"volume", 0, true},
}};

// A command's own options followed by the sound options.
template <std::size_t N>
constexpr auto WithSoundOptions(const std::array<OptionSpec, N>& own)
{
    return Joined(own, kSoundOptionSpecs);
}

// The lines --help shows for them, as EngineOptionsHelp.
std::string SoundOptionsHelp(std::size_t column);

// --volume P: the percent of the song's own level, 0 to 100, applied after the engine; 100 when
// not given. Nothing for a bad value, and `error` says why.
std::optional<int> ReadVolumeOption(const ParsedArgs& parsed, std::string& error);
