#include "sound_settings.h"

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
