#include "engine_options.h"

namespace {

std::string ModeNames(const char* separator)
{
    std::string names;
    for (const PlaybackModeEntry& entry : kPlaybackModes)
        names += (names.empty() ? "" : separator) + std::string(entry.name);
    return names;
}

}  // namespace

std::optional<PlaybackOptions> ReadEngineOptions(const ParsedArgs& parsed, std::string& error)
{
    PlaybackOptions options;
    if (const std::string* mode = parsed.Value("mode")) {
        const std::optional<PlaybackMode> named = PlaybackModeNamed(*mode);
        if (!named) {
            error = "--mode needs one of " + ModeNames(", ") + ", not '" + *mode + "'";
            return std::nullopt;
        }
        options.mode = *named;
    }
    return options;
}

std::string EngineOptionsHelp(std::size_t column)
{
    auto line = [column](std::string left, const std::string& right) {
        left.resize(column < left.size() + 1 ? left.size() + 1 : column, ' ');
        return left + right + "\n";
    };
    std::string text = line("  --mode M", "how the song is played (default " + std::string(kPlaybackModes[0].name) + "):");
    for (const PlaybackModeEntry& entry : kPlaybackModes)
        text += line("", "  " + std::string(entry.name) + ": " + entry.description);
    return text;
}
