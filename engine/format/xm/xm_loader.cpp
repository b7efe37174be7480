/*
 * Checks an XM file's header, then builds the song by running the pattern, instrument and sample
 * readers in the order the file's version lays them out. They share one byte reader and each goes
 * on where the last one stopped, so the order of calls is the order of blocks in the file. The
 * first step that fails ends the load with its words, and the half-built song is dropped. At the
 * end, missing patterns are filled in so that each order names one that exists.
 */
#include "xm_loader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "xm_format.h"
#include "xm_readers.h"

namespace xmformat {

namespace {

tracker::LoadOutcome Failure(std::string step)
{
    tracker::LoadOutcome outcome;
    outcome.failure = std::move(step);
    return outcome;
}

// The high byte is the major version and the two low nibbles are the digits after the point:
// 0x0103 gives "1.03".
std::string VersionText(std::uint16_t version)
{
    return std::to_string(version >> 8) + "." + std::to_string((version >> 4) & 15) + std::to_string(version & 15);
}

}  // namespace

bool ProbeXm(const std::uint8_t* data, std::size_t size)
{
    // The size test comes first because it keeps both the signature compare and the marker byte
    // within the data.
    return size > kMarkerOffset && std::memcmp(data, kSignature, kSignatureLength) == 0
        && data[kMarkerOffset] == kMarker;
}

tracker::LoadOutcome LoadXm(const std::uint8_t* data, std::size_t size)
{
    tracker::ByteReader in(data, size);
    // With 80 bytes present, the fixed fields up to the tempo can be read without a check after
    // each.
    if (!ProbeXm(data, size) || !in.HasAt(0, kFixedHeaderEnd))
        return Failure("the header ends early");
    auto song = std::make_unique<tracker::Song>();
    song->format = tracker::Format::kXm;
    in.Seek(kTitleOffset);
    song->title = in.Text(kTitleLength);
    in.Seek(kTrackerOffset);
    song->tracker = in.Text(kTrackerLength);
    in.Seek(kVersionOffset);
    const std::uint16_t version = in.U16();
    song->trackerVersion = version;
    if (version < kOldestVersion || version > kNewestVersion)
        return Failure("format version " + VersionText(version) + " is not one FastTracker 2 wrote (1.02 to 1.04)");
    const std::uint32_t headerSize = in.U32();
    std::uint16_t songLength = in.U16();
    song->restart = in.U16();
    const std::uint16_t channels = in.U16();
    const std::uint16_t patterns = in.U16();
    const std::uint16_t instruments = in.U16();
    const std::uint16_t flags = in.U16();
    const std::uint16_t speed = in.U16();
    const std::uint16_t tempo = in.U16();
    if (channels == 0 || channels > kMaxChannels)
        return Failure("the header names " + std::to_string(channels) + " channels, not 1 to 32");
    if (patterns > kMaxPatterns)
        return Failure("the header names " + std::to_string(patterns) + " patterns, more than 256");
    if (instruments > kMaxInstruments)
        return Failure("the header names " + std::to_string(instruments) + " instruments, more than 128");
    if (songLength > kOrderTableLength)
        return Failure("the song is " + std::to_string(songLength) + " orders long, more than 256");
    // FastTracker 2 plays an empty order list as its first entry.
    songLength = std::max<std::uint16_t>(songLength, 1);
    // Must be set before ReadPatterns runs, which sizes each pattern as rows times song channels.
    song->channels = channels;
    song->channelSettings.assign(channels, tracker::ChannelSetting{});
    if (flags & kFlagLinearFrequencies)
        song->flags |= tracker::kFlagLinearSlides;
    song->flags |= tracker::kFlagStereo | tracker::kFlagInstruments;
    // A speed of 0 or past 31, a tempo under 32 or past 255: FastTracker 2 cannot set those and
    // starts at its defaults.
    song->initialSpeed = std::uint8_t(speed >= 1 && speed <= 31 ? speed : 6);
    // The range test comes before the narrowing cast; a tempo of 300 would otherwise be cut to 44
    // instead of becoming 125.
    song->initialTempo = std::uint8_t(tempo >= 32 && tempo <= 255 ? tempo : 125);
    song->globalVolume = 64;
    // The field reads above end at byte 80, where the table starts. All 256 bytes must be there
    // even for a short song, though only the first songLength are kept.
    const std::uint8_t* orderTable = in.Span(kOrderTableLength);
    if (orderTable == nullptr)
        return Failure("the order table ends early");
    song->orders.assign(orderTable, orderTable + songLength);

    // A header size of 276 leads to byte 336, just past the order table; a larger one skips
    // whatever follows it.
    in.Seek(kHeaderSizeOffset + std::size_t(headerSize));
    if (in.Failed())
        return Failure("the header runs past the end of the file");

    // One record per instrument, kept for the whole load because before 1.04 the sample data is
    // read only after all headers and patterns.
    std::vector<PendingSamples> pending(instruments);
    const bool patternsFirst = version >= kPatternsFirstVersion;
    if (patternsFirst) {
        if (std::string step = ReadPatterns(in, version, patterns, *song); !step.empty())
            return Failure(step);
    }
    for (std::uint32_t i = 0; i < instruments; ++i) {
        if (std::string step = ReadInstrumentHeaders(in, i + 1, *song, pending[i]); !step.empty())
            return Failure(step);
        // From 1.04 on, each instrument's sample data sits between its own headers and the next
        // instrument, so it has to be consumed here.
        if (patternsFirst) {
            if (std::string step = ReadSampleData(in, i + 1, pending[i], *song); !step.empty())
                return Failure(step);
        }
    }
    if (!patternsFirst) {
        if (std::string step = ReadPatterns(in, version, patterns, *song); !step.empty())
            return Failure(step);
        for (std::uint32_t i = 0; i < instruments; ++i) {
            if (std::string step = ReadSampleData(in, i + 1, pending[i], *song); !step.empty())
                return Failure(step);
        }
    }

    // An order naming a pattern the file does not hold plays an empty one of 64 rows.
    const std::uint16_t highest = *std::max_element(song->orders.begin(), song->orders.end());
    // With 3 patterns and a highest order of 7, patterns 3 to 7 are added. Orders are bytes, so
    // this stops at 256 patterns at most, and the list has at least one entry, so there is a
    // maximum to take.
    while (song->patterns.size() <= highest) {
        tracker::Pattern empty;
        empty.rows = kDefaultRows;
        empty.cells.assign(std::size_t(kDefaultRows) * channels, tracker::Cell{});
        song->patterns.push_back(std::move(empty));
    }
    tracker::LoadOutcome outcome;
    outcome.song = std::move(song);
    return outcome;
}

}  // namespace xmformat
