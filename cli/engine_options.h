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

// A command's own options followed by the engine's.
template <std::size_t N>
constexpr std::array<OptionSpec, N + kEngineOptionSpecs.size()> WithEngineOptions(const std::array<OptionSpec, N>& own)
{
    std::array<OptionSpec, N + kEngineOptionSpecs.size()> all{};
    for (std::size_t i = 0; i < N; ++i)
        all[i] = own[i];
    for (std::size_t i = 0; i < kEngineOptionSpecs.size(); ++i)
        all[N + i] = kEngineOptionSpecs[i];
    return all;
}

// The options given, over the defaults. Nothing for a bad value, and `error` says which and why.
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
constexpr std::array<OptionSpec, N + kSongEndOptionSpecs.size()> WithSongEndOptions(const std::array<OptionSpec, N>& own)
{
    std::array<OptionSpec, N + kSongEndOptionSpecs.size()> all{};
    for (std::size_t i = 0; i < N; ++i)
        all[i] = own[i];
    for (std::size_t i = 0; i < kSongEndOptionSpecs.size(); ++i)
        all[N + i] = kSongEndOptionSpecs[i];
    return all;
}

// Sets options.end from --loops and --fade (a fade alone follows one pass). False for a bad
// value, or with loop (--loop, which plays for ever), and `error` says why.
bool ReadSongEndOptions(const ParsedArgs& parsed, bool loop, PlaybackOptions& options, std::string& error);

// The lines --help shows for them, as EngineOptionsHelp.
std::string SongEndOptionsHelp(std::size_t column);
