#include <array>
#include <cstdio>

#include "s3m_loader.h"

namespace s3mformat {

namespace {

// The makers by the high nibble of Cwt/v, as the trackers that wrote S3M files numbered
// themselves; the rest of the word is the version, x.yy in hexadecimal digits.
constexpr std::array<const char*, 8> kMakers = {
    nullptr,
    "Scream Tracker",
    "Imago Orpheus",
    "Impulse Tracker",
    "Schism Tracker",
    nullptr,
    "BeRoTracker",
    "CreamTracker",
};

} // namespace

std::string TrackerName(std::uint16_t version)
{
    const unsigned maker = version >> 12;
    char text[64];
    if (maker < kMakers.size() && kMakers[maker] != nullptr) {
        std::snprintf(text, sizeof text, "%s %x.%02x", kMakers[maker], (version >> 8) & 0xF, version & 0xFF);
    } else {
        std::snprintf(text, sizeof text, "an unknown tracker (version word 0x%04X)", version);
    }
    return text;
}

} // namespace s3mformat
