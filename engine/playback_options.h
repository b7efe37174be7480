// How a module is played, chosen when it is loaded, beside its output format. Each option's
// default is the classic player's behaviour, so a default-constructed set plays exactly as the
// classic player does.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class PlaybackMode : std::uint8_t {
    kClassic,  // the player's own rules, as it has always played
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

struct PlaybackOptions {
    PlaybackMode mode = PlaybackMode::kClassic;
    SongEnd end;
    // Channels that add nothing to the mix, bit c for channel c + 1 (see also
    // CModuleFile::SetChannelMask); their sequencer state runs on.
    std::uint32_t mutedChannels = 0;

    // Whether a loaded song must be loaded again to play by another set.
    bool operator==(const PlaybackOptions&) const = default;
};

// The modes by the names the command line and the settings file use for them.
struct PlaybackModeEntry {
    PlaybackMode mode;
    const char* name;
    const char* description;
};
inline constexpr PlaybackModeEntry kPlaybackModes[] = {
    {PlaybackMode::kClassic, "classic", "the player's own rules"},
};

inline std::optional<PlaybackMode> PlaybackModeNamed(std::string_view name)
{
    for (const PlaybackModeEntry& entry : kPlaybackModes) {
        if (name == entry.name)
            return entry.mode;
    }
    return std::nullopt;
}

inline const char* PlaybackModeName(PlaybackMode mode)
{
    for (const PlaybackModeEntry& entry : kPlaybackModes) {
        if (entry.mode == mode)
            return entry.name;
    }
    return kPlaybackModes[0].name;
}
