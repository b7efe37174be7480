#include "format_table.h"

#include <vector>

#include "format/it/it_loader.h"
#include "format/s3m/s3m_loader.h"
#include "format/xm/xm_loader.h"
#include "player/ft2/ft2_player.h"
#include "player/it2/it2_player.h"
#include "player/st3/st3_player.h"

namespace tracker {

namespace {

// Tried in this order; each probe looks for its format's signature.
const std::vector<FormatEntry>& Table()
{
    static const std::vector<FormatEntry> formats = {
        {Format::kS3m, "S3M", "Scream Tracker 3 module", "an S3M file", s3mformat::Probe, s3mformat::Load,
            st3::MakePlayer},
        {Format::kXm, "XM", "FastTracker 2 module", "an XM file", xmformat::ProbeXm, xmformat::LoadXm, ft2::MakePlayer},
        {Format::kIt, "IT", "Impulse Tracker module", "an IT file", itformat::Probe, itformat::Load, it2::MakePlayer},
    };
    return formats;
}

} // namespace

std::span<const FormatEntry> Formats()
{
    return Table();
}

const FormatEntry* FormatOf(const std::uint8_t* data, std::size_t size)
{
    for (const FormatEntry& entry : Table()) {
        if (entry.probe(data, size))
            return &entry;
    }
    return nullptr;
}

const FormatEntry* EntryFor(Format format)
{
    for (const FormatEntry& entry : Table()) {
        if (entry.format == format)
            return &entry;
    }
    return nullptr;
}

} // namespace tracker
