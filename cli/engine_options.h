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
