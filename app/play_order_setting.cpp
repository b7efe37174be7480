#include "play_order_setting.h"

#include <cstring>
#include <string>

#include "profile.h"

namespace {

constexpr char kSection[] = "Play Order";

struct RepeatName {
    RepeatMode mode;
    const char* setting; // in the settings file
    const char* loopStatus; // on the session bus
};

constexpr RepeatName kRepeatNames[] = {
    {RepeatMode::kOff, "off", "None"},
    {RepeatMode::kOne, "one", "Track"},
    {RepeatMode::kAll, "all", "Playlist"},
};

} // namespace

void ReadPlayOrder(const CProfile& profile, CQueueOrder& order)
{
    order.SetShuffle(profile.GetInt(kSection, "Shuffle", 0) != 0);
    const std::string repeat = profile.GetString(kSection, "Repeat", "off");
    order.SetRepeat(RepeatMode::kOff);
    for (const RepeatName& name : kRepeatNames) {
        if (repeat == name.setting)
            order.SetRepeat(name.mode);
    }
}

void WritePlayOrder(CProfile& profile, const CQueueOrder& order)
{
    profile.WriteInt(kSection, "Shuffle", order.Shuffle() ? 1 : 0);
    for (const RepeatName& name : kRepeatNames) {
        if (name.mode == order.Repeat())
            profile.WriteString(kSection, "Repeat", name.setting);
    }
}

const char* LoopStatusName(RepeatMode repeat)
{
    for (const RepeatName& name : kRepeatNames) {
        if (name.mode == repeat)
            return name.loopStatus;
    }
    return kRepeatNames[0].loopStatus;
}

RepeatMode RepeatForLoopStatus(const char* status)
{
    for (const RepeatName& name : kRepeatNames) {
        if (std::strcmp(status, name.loopStatus) == 0)
            return name.mode;
    }
    return RepeatMode::kOff;
}
