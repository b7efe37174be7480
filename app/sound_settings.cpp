#include "sound_settings.h"

#include <algorithm>
#include <string>

#include "profile.h"

namespace {

constexpr char kSection[] = "Audio";
constexpr char kClassicSeparation[] = "classic";

template <class T, std::size_t N>
T ReadChoice(const CProfile& profile, const char* key, const NamedChoice<T> (&table)[N])
{
    return ChoiceNamed(table, profile.GetString(kSection, key, table[0].name)).value_or(table[0].value);
}

std::uint32_t ReadClamped(const CProfile& profile, const char* key, std::uint32_t fallback, std::uint32_t low,
                          std::uint32_t high)
{
    const int stored = profile.GetInt(kSection, key, static_cast<int>(fallback));
    return static_cast<std::uint32_t>(std::clamp(stored, static_cast<int>(low), static_cast<int>(high)));
}

}  // namespace

void ReadSoundSettings(const CProfile& profile, PlaybackOptions& options)
{
    options.mode = ReadChoice(profile, "Playback", kPlaybackModes);
    options.separation = SeparationNamed(profile.GetString(kSection, "Separation", kClassicSeparation));
    options.interpolation = ReadChoice(profile, "Interpolation", kInterpolations);
    options.amiga = ReadChoice(profile, "AmigaOutput", kAmigaOutputs);
}

void WriteSoundSettings(CProfile& profile, const PlaybackOptions& options)
{
    profile.WriteString(kSection, "Playback", ChoiceName(kPlaybackModes, options.mode));
    profile.WriteString(kSection, "Separation",
                        options.separation ? std::to_string(*options.separation) : kClassicSeparation);
    profile.WriteString(kSection, "Interpolation", ChoiceName(kInterpolations, options.interpolation));
    profile.WriteString(kSection, "AmigaOutput", ChoiceName(kAmigaOutputs, options.amiga));
}

SongEnd SongEndSetting::ToSongEnd() const
{
    if (policy != EndPolicy::kTimes)
        return {};
    return {loops, fadeSeconds * 1000};
}

SongEndSetting SongEndSetting::WithLoop(bool loop) const
{
    SongEndSetting agreed = *this;
    if (loop)
        agreed.policy = EndPolicy::kLoop;
    else if (policy == EndPolicy::kLoop)
        agreed.policy = EndPolicy::kOnce;
    return agreed;
}

SongEndSetting ReadSongEndSetting(const CProfile& profile, bool loop)
{
    SongEndSetting setting;
    setting.policy = ReadChoice(profile, "EndPolicy", kEndPolicies);
    setting.loops = ReadClamped(profile, "Loops", SongEndSetting::kDefaultLoops, SongEndSetting::kMinLoops,
                                SongEndSetting::kMaxLoops);
    setting.fadeSeconds = ReadClamped(profile, "FadeSeconds", SongEndSetting::kDefaultFadeSeconds, 0,
                                      SongEndSetting::kMaxFadeSeconds);
    return setting.WithLoop(loop);
}

void WriteSongEndSetting(CProfile& profile, const SongEndSetting& setting)
{
    profile.WriteString(kSection, "EndPolicy", ChoiceName(kEndPolicies, setting.policy));
    profile.WriteInt(kSection, "Loops", static_cast<int>(setting.loops));
    profile.WriteInt(kSection, "FadeSeconds", static_cast<int>(setting.fadeSeconds));
}
