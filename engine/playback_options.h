// How a module is played, chosen when it is loaded, beside its output format. Each option's
// default is the classic player's behaviour, so a default-constructed set plays exactly as the
// classic player does.
#pragma once

#include <cstdint>

enum class PlaybackMode : std::uint8_t {
    kClassic,  // the player's own rules, as it has always played
};

struct PlaybackOptions {
    PlaybackMode mode = PlaybackMode::kClassic;
};
