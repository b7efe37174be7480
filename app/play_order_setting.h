// Shuffle and repeat as the settings keep them: [Play Order] Shuffle (0 or 1) and Repeat (off,
// one or all; anything else counts as off).
#pragma once

#include "queue_order.h"

class CProfile;

void ReadPlayOrder(const CProfile& profile, CQueueOrder& order);
void WritePlayOrder(CProfile& profile, const CQueueOrder& order);

// MPRIS's LoopStatus: "None", "Track" or "Playlist".
const char* LoopStatusName(RepeatMode repeat);
// Nothing known counts as kOff.
RepeatMode RepeatForLoopStatus(const char* status);
