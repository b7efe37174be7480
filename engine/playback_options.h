// How a module is played, chosen when it is loaded, beside its output format. Each option's
// default is the classic player's behaviour, so a default-constructed set plays exactly as the
// classic player does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

enum class PlaybackMode : std::uint8_t {
    kClassic,     // the player's own rules, as it has always played
    kProTracker,  // as ProTracker 2.3 plays it on a PAL Amiga
};

// How a song ends. By default as the loop flag says, the classic player's way: at its end, or
// never. With passes set, it plays that many passes from where it was last positioned, going
// on across its end or a jump back as looping does, and ends where the last one does; with
// fadeMilliseconds too, it plays on that much longer under a linear ramp down to silence.
struct SongEnd {
    std::uint32_t passes = 0;  // 0 = as the loop flag says
    std::uint32_t fadeMilliseconds = 0;

    bool operator==(const SongEnd&) const = default;
};

// How the mixer reads a sample between its points.
enum class Interpolation : std::uint8_t {
    kLinear,  // a straight line between two points: the classic mixer's
    kNone,    // the point the position is in, held until the next
    kSinc,    // a 16-tap windowed sinc: band-limited
};

// The Amiga's own output stage, in place of the mixer's interpolation.
enum class AmigaOutput : std::uint8_t {
    kOff,
    kA500,   // Paula's held output, the fixed low-pass and the LED filter
    kA1200,  // Paula's held output and the LED filter
};

constexpr std::uint32_t kMaxSeparation = 100;

struct PlaybackOptions {
    PlaybackMode mode = PlaybackMode::kClassic;
    SongEnd end;
    // Stereo separation in percent, 0 (every channel in the middle) to 100 (the Amiga's hard
    // split: channels 1 and 4 left, 2 and 3 right, repeating every four). None: the classic
    // cross-mix.
    std::optional<std::uint32_t> separation;
    Interpolation interpolation = Interpolation::kLinear;
    AmigaOutput amiga = AmigaOutput::kOff;
    // Channels that add nothing to the mix, bit c for channel c + 1 (see also
    // CModuleFile::SetChannelMask); their sequencer state runs on.
    std::uint32_t mutedChannels = 0;

    // Whether a loaded song must be loaded again to play by another set.
    bool operator==(const PlaybackOptions&) const = default;
};

// A choice by the name the command line and the settings file use for it.
template <class T>
struct NamedChoice {
    T value;
    const char* name;
    const char* description;
};

template <class T, std::size_t N>
std::optional<T> ChoiceNamed(const NamedChoice<T> (&table)[N], std::string_view name)
{
    for (const NamedChoice<T>& entry : table) {
        if (name == entry.name)
            return entry.value;
    }
    return std::nullopt;
}

// The name of a value; the table's first (its default) for one it does not hold.
template <class T, std::size_t N>
const char* ChoiceName(const NamedChoice<T> (&table)[N], T value)
{
    for (const NamedChoice<T>& entry : table) {
        if (entry.value == value)
            return entry.name;
    }
    return table[0].name;
}

using PlaybackModeEntry = NamedChoice<PlaybackMode>;
inline constexpr PlaybackModeEntry kPlaybackModes[] = {
    {PlaybackMode::kClassic, "classic", "the player's own rules"},
    {PlaybackMode::kProTracker, "protracker", "as ProTracker 2.3 plays it on an Amiga"},
};

inline constexpr NamedChoice<Interpolation> kInterpolations[] = {
    {Interpolation::kLinear, "linear", "a straight line between points"},
    {Interpolation::kNone, "none", "each point held, the crisp sound"},
    {Interpolation::kSinc, "sinc", "band-limited (16-tap windowed sinc), the cleanest"},
};

inline constexpr NamedChoice<AmigaOutput> kAmigaOutputs[] = {
    {AmigaOutput::kOff, "off", "the mixer's own interpolation"},
    {AmigaOutput::kA500, "a500", "Paula's output through the A500's filters"},
    {AmigaOutput::kA1200, "a1200", "Paula's output through the A1200's filter"},
};

// A separation as written: a whole number of percent, 0 to 100, with or without the sign.
inline std::optional<std::uint32_t> SeparationNamed(std::string_view text)
{
    if (!text.empty() && text.back() == '%')
        text.remove_suffix(1);
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint32_t(c - '0');
    }
    return value <= kMaxSeparation ? std::optional<std::uint32_t>(value) : std::nullopt;
}

inline std::optional<PlaybackMode> PlaybackModeNamed(std::string_view name)
{
    return ChoiceNamed(kPlaybackModes, name);
}

inline const char* PlaybackModeName(PlaybackMode mode)
{
    return ChoiceName(kPlaybackModes, mode);
}
