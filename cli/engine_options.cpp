#include "engine_options.h"

namespace {

constexpr std::int64_t kMostPasses = 1000000;
constexpr std::uint64_t kLongestFadeMs = 0xFFFFFFFFull;

std::string HelpLine(std::size_t column, std::string left, const std::string& right)
{
    left.resize(column < left.size() + 1 ? left.size() + 1 : column, ' ');
    return left + right + "\n";
}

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
    auto line = [column](std::string left, const std::string& right) { return HelpLine(column, left, right); };
    std::string text = line("  --mode M", "how the song is played (default " + std::string(kPlaybackModes[0].name) + "):");
    for (const PlaybackModeEntry& entry : kPlaybackModes)
        text += line("", "  " + std::string(entry.name) + ": " + entry.description);
    return text;
}

bool ReadSongEndOptions(const ParsedArgs& parsed, bool loop, PlaybackOptions& options, std::string& error)
{
    const std::string* loops = parsed.Value("loops");
    const std::string* fade = parsed.Value("fade");
    if (loops == nullptr && fade == nullptr)
        return true;
    if (loop) {
        error = "--loop plays the song for ever, and --loops and --fade end it: give one or the other";
        return false;
    }
    SongEnd end{1, 0};
    if (loops != nullptr) {
        const std::optional<std::int64_t> n = ParseInteger(*loops);
        if (!n || *n < 1 || *n > kMostPasses) {
            error = "--loops needs a whole number of passes from 1 to " + std::to_string(kMostPasses) + ", not '" +
                    *loops + "'";
            return false;
        }
        end.passes = static_cast<std::uint32_t>(*n);
    }
    if (fade != nullptr) {
        const std::optional<std::uint64_t> ms = ParseMilliseconds(*fade);
        if (!ms || *ms > kLongestFadeMs) {
            error = "--fade needs a number of seconds such as 5 or 2.5, not '" + *fade + "'";
            return false;
        }
        end.fadeMilliseconds = static_cast<std::uint32_t>(*ms);
    }
    options.end = end;
    return true;
}

std::string SongEndOptionsHelp(std::size_t column)
{
    const std::string more(column, ' ');
    return HelpLine(column, "  --loops N", "play N passes of the song, on across its end or a jump back as") + more +
           "looping does, and stop where the last one ends; a pass ends\n" + more +
           "where the song ends or goes back to a row it has played\n" +
           HelpLine(column, "  --fade S", "after the last pass (one without --loops), S seconds more fading") + more +
           "linearly to silence (decimals allowed, to the millisecond)\n";
}
