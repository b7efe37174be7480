#include "engine_options.h"

#include "volume_ramp.h"

namespace {

constexpr std::int64_t kMostPasses = 1000000;
constexpr std::int64_t kMostChannels = 16;

// "1,3,4": channel numbers from 1, as bits from bit 0. Nothing for an empty list, an empty
// entry or a number that is no channel of any song.
std::optional<std::uint32_t> ChannelBits(const std::string& list)
{
    std::uint32_t bits = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::optional<std::int64_t> n = ParseInteger(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!n || *n < 1 || *n > kMostChannels)
            return std::nullopt;
        bits |= 1u << (*n - 1);
        if (comma == std::string::npos)
            return bits;
        start = comma + 1;
    }
}

// --mute and --solo as the channel mask: the channels muted, and with --solo all others too.
bool ReadChannelMask(const ParsedArgs& parsed, std::uint32_t& mask, std::string& error)
{
    for (const char* option : {"mute", "solo"}) {
        const std::string* list = parsed.Value(option);
        if (list == nullptr)
            continue;
        const std::optional<std::uint32_t> bits = ChannelBits(*list);
        if (!bits) {
            error = "--" + std::string(option) + " needs channel numbers from 1 to " + std::to_string(kMostChannels) +
                    " separated by commas, not '" + *list + "'";
            return false;
        }
        mask |= option == std::string("mute") ? *bits : ~*bits;
    }
    return true;
}
constexpr std::uint64_t kLongestFadeMs = 0xFFFFFFFFull;

// One line of help: the option at the left, its text from `column` on (on a line of its own
// when the option reaches the column).
std::string HelpLine(std::size_t column, std::string left, const std::string& right)
{
    if (left.size() + 1 > column && !right.empty())
        return left + "\n" + std::string(column, ' ') + right + "\n";
    left.resize(column, ' ');
    return left + right + "\n";
}

template <class T, std::size_t N>
std::string ChoiceNames(const NamedChoice<T> (&table)[N])
{
    std::string names;
    for (const NamedChoice<T>& entry : table)
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

// Reads --option NAME as one of the table's choices. False (with `error` set) for a name that is
// none of them.
template <class T, std::size_t N>
bool ReadChoice(const ParsedArgs& parsed, const char* option, const NamedChoice<T> (&table)[N], T& value,
                std::string& error)
{
    const std::string* given = parsed.Value(option);
    if (given == nullptr)
        return true;
    const std::optional<T> named = ChoiceNamed(table, *given);
    if (!named) {
        error = "--" + std::string(option) + " needs one of " + ChoiceNames(table) + ", not '" + *given + "'";
        return false;
    }
    value = *named;
    return true;
}

// The option's line and one line for each of its choices.
template <class T, std::size_t N>
std::string ChoicesHelp(std::size_t column, const char* option, const char* what, const NamedChoice<T> (&table)[N])
{
    std::string text =
        HelpLine(column, std::string("  --") + option, std::string(what) + " (default " + table[0].name + "):");
    for (const NamedChoice<T>& entry : table)
        text += HelpLine(column, "", "  " + std::string(entry.name) + ": " + entry.description);
    return text;
}

}  // namespace

std::optional<PlaybackOptions> ReadEngineOptions(const ParsedArgs& parsed, std::string& error)
{
    PlaybackOptions options;
    if (!ReadChoice(parsed, "mode", kPlaybackModes, options.mode, error) ||
        !ReadChoice(parsed, "interpolation", kInterpolations, options.interpolation, error) ||
        !ReadChoice(parsed, "amiga", kAmigaOutputs, options.amiga, error))
        return std::nullopt;
    if (const std::string* separation = parsed.Value("separation")) {
        const std::optional<std::uint32_t> percent = SeparationNamed(*separation);
        if (!percent) {
            error = "--separation needs a whole number of percent from 0 to 100, not '" + *separation + "'";
            return std::nullopt;
        }
        options.separation = *percent;
    }
    if (!ReadChannelMask(parsed, options.mutedChannels, error))
        return std::nullopt;
    // The Amiga's output is Paula's held levels: there is nothing between points to interpolate.
    if (options.amiga != AmigaOutput::kOff && parsed.Value("interpolation") != nullptr) {
        error = "--interpolation cannot go with --amiga " + std::string(ChoiceName(kAmigaOutputs, options.amiga)) +
                ": the Amiga's output holds each point, as its sound chip does";
        return std::nullopt;
    }
    return options;
}

std::string EngineOptionsHelp(std::size_t column)
{
    return ChoicesHelp(column, "mode M", "how the song is played", kPlaybackModes);
}

std::string SoundOptionsHelp(std::size_t column)
{
    return HelpLine(column, "  --separation P", "stereo separation, 0 (mono) to 100 % (the Amiga's hard") +
           HelpLine(column, "", "left and right); by default the classic cross-mix") +
           ChoicesHelp(column, "interpolation I", "how samples are read between their points", kInterpolations) +
           ChoicesHelp(column, "amiga A", "the Amiga's own output in place of the interpolation", kAmigaOutputs) +
           HelpLine(column, "  --mute LIST", "channels that add nothing, numbers from 1 separated by") +
           HelpLine(column, "", "commas (1,3); their part of the song runs on unheard") +
           HelpLine(column, "  --solo LIST", "only these channels heard (with --mute: of them, those not") +
           HelpLine(column, "", "muted)") +
           HelpLine(column, "  --volume P", "the listener's volume, 0 to 100 % of the song's own level") +
           HelpLine(column, "", "(default 100, the song exactly as the engine renders it)");
}

std::optional<int> ReadVolumeOption(const ParsedArgs& parsed, std::string& error)
{
    const std::string* volume = parsed.Value("volume");
    if (volume == nullptr)
        return CVolumeRamp::kMaxPercent;
    const std::optional<std::int64_t> percent = ParseInteger(*volume);
    if (!percent || *percent < 0 || *percent > CVolumeRamp::kMaxPercent) {
        error = "--volume needs a whole number of percent from 0 to 100, not '" + *volume + "'";
        return std::nullopt;
    }
    return static_cast<int>(*percent);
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
