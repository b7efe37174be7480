/*
 * Turns one XM instrument at a time into the song's model, in two steps that share a
 * PendingSamples record. ReadInstrumentHeaders decodes the instrument header and its sample
 * headers, appends both to the song, and notes where its samples start and how many bytes each
 * takes in the file. ReadSampleData later uses that record to decode the sample bytes into 16-bit
 * points. The steps are apart because the data does not directly follow the headers in every
 * format version. Both read on from the reader's current position and return an empty string on
 * success, or the failure in words.
 */
#include <algorithm>
#include <array>
#include <string>

#include "xm_format.h"
#include "xm_readers.h"

namespace xmformat {

namespace {

std::string Instrument(std::uint32_t number)
{
    return "instrument " + std::to_string(number);
}

// Envelope points as (tick, value) words; values past 64 are 64, as FastTracker 2 draws them.
// Panning values keep the model's centre at 0.
void ReadEnvelope(tracker::ByteReader& points, std::uint8_t count, std::uint8_t sustain, std::uint8_t loopStart,
    std::uint8_t loopEnd, std::uint8_t flags, bool panning, tracker::Envelope& envelope)
{
    // Only the first count points are kept, but the loop below still reads all 12 slots, as the
    // header holds them whether used or not.
    count = std::min<std::uint8_t>(count, kEnvelopePoints);
    for (std::size_t i = 0; i < kEnvelopePoints; ++i) {
        const std::uint16_t tick = points.U16();
        const std::uint16_t value = std::min<std::uint16_t>(points.U16(), 64);
        // A panning value of 48 becomes 16, and 0..64 maps to -32..32, which fits the signed byte.
        if (i < count)
            envelope.points.push_back({tick, std::int8_t(panning ? value - 32 : value)});
    }
    // An envelope flagged on but without points stays off.
    envelope.enabled = (flags & kEnvelopeOn) != 0 && count > 0;
    envelope.sustain = (flags & kEnvelopeSustain) != 0;
    envelope.loop = (flags & kEnvelopeLoop) != 0;
    // The file has one sustain point where the model has a range, so both ends get the same index.
    envelope.sustainStart = envelope.sustainEnd = sustain;
    envelope.loopStart = loopStart;
    envelope.loopEnd = loopEnd;
}

}  // namespace

std::string ReadInstrumentHeaders(
    tracker::ByteReader& in, std::uint32_t number, tracker::Song& song, PendingSamples& pending)
{
    // The header size counts from its own first byte, so the later seek to the header's end is
    // relative to this offset.
    const std::size_t start = in.Offset();
    std::uint32_t headerSize = in.U32();
    if (in.Failed())
        return Instrument(number) + "'s header runs past the end of the file";
    // A header shorter than its fixed part is read as the fixed part, fields it lacks as zero.
    headerSize = std::max<std::uint32_t>(headerSize, kInstrumentShortHeader);
    // Zeroed so that a short header can be parsed by the same code as a full one: with 29 bytes
    // present, everything from the sample header size on reads as 0.
    std::array<std::uint8_t, kInstrumentFullHeader> header{};
    const std::size_t present = std::min<std::size_t>(headerSize, kInstrumentFullHeader);
    if (!in.HasAt(start, present))
        return Instrument(number) + "'s header runs past the end of the file";
    // Back to the size field, so that offsets in the buffer match those in the file; the Skip(4)
    // below steps over it again.
    in.Seek(start);
    in.Read(header.data(), present);

    tracker::ByteReader h(header.data(), header.size());
    h.Skip(4);
    tracker::Instrument instrument;
    instrument.name = h.Text(kInstrumentNameLength);
    h.U8(); // type, always 0
    const std::uint16_t sampleCount = h.U16();
    if (sampleCount > kMaxSamplesPerInstrument)
        return Instrument(number) + " has " + std::to_string(sampleCount) + " samples, more than 16";
    std::uint32_t sampleHeaderSize = h.U32();
    std::array<std::uint8_t, kNoteMapLength> noteMap{};
    h.Read(noteMap.data(), noteMap.size());
    // The points come before their counts and flags in the header, so each block gets its own
    // reader here and is decoded once those are known.
    tracker::ByteReader volumePoints(header.data() + h.Offset(), kEnvelopePoints * 4);
    h.Skip(kEnvelopePoints * 4);
    tracker::ByteReader panPoints(header.data() + h.Offset(), kEnvelopePoints * 4);
    h.Skip(kEnvelopePoints * 4);
    const std::uint8_t volumeCount = h.U8(), panCount = h.U8();
    const std::uint8_t volumeSustain = h.U8(), volumeLoopStart = h.U8(), volumeLoopEnd = h.U8();
    const std::uint8_t panSustain = h.U8(), panLoopStart = h.U8(), panLoopEnd = h.U8();
    const std::uint8_t volumeFlags = h.U8(), panFlags = h.U8();
    instrument.vibratoType = h.U8();
    instrument.vibratoSweep = h.U8();
    instrument.vibratoDepth = h.U8();
    instrument.vibratoRate = h.U8();
    instrument.fadeout = h.U16();
    if (sampleCount > 0) {
        ReadEnvelope(volumePoints, volumeCount, volumeSustain, volumeLoopStart, volumeLoopEnd, volumeFlags, false,
            instrument.volumeEnvelope);
        ReadEnvelope(panPoints, panCount, panSustain, panLoopStart, panLoopEnd, panFlags, true, instrument.panEnvelope);
    }

    // Goes by the size the file gives, not by what was parsed: a 300-byte header has its last 37
    // bytes skipped. The check above covered at most 263 bytes, so this one covers the rest.
    in.Seek(start + headerSize);
    if (in.Failed())
        return Instrument(number) + "'s header runs past the end of the file";

    // Must be taken before this instrument's samples are appended; it is the index of the first of
    // them.
    pending.firstSample = std::uint32_t(song.samples.size());
    pending.count = sampleCount;
    // FastTracker 2 writes 40 and reads 40 whatever the field says; a larger one is skipped over.
    sampleHeaderSize = std::max<std::uint32_t>(sampleHeaderSize, kSampleHeader);
    for (std::uint32_t s = 0; s < sampleCount; ++s) {
        const std::size_t at = in.Offset();
        if (!in.HasAt(at, kSampleHeader))
            return Instrument(number) + "'s sample headers run past the end of the file";
        tracker::Sample sample;
        const std::uint32_t length = in.U32();
        std::uint32_t loopStart = in.U32();
        std::uint32_t loopLength = in.U32();
        sample.volume = std::min<std::uint8_t>(in.U8(), 64);
        sample.finetune = std::int8_t(in.U8());
        const std::uint8_t type = in.U8();
        sample.hasPan = true;
        sample.pan = in.U8();
        sample.relativeNote = std::int8_t(in.U8());
        in.U8(); // reserved
        sample.name = in.Text(kSampleNameLength);
        sample.sixteenBit = (type & kSample16Bit) != 0;
        // The byte count is kept apart from the length in points, as halving loses an odd byte. A
        // 16-bit sample of 1001 bytes has 500 points, yet all 1001 must be consumed to reach the
        // next sample.
        pending.bytes[s] = length;
        const std::uint32_t width = sample.sixteenBit ? 2 : 1;
        sample.length = length / width;
        loopStart /= width;
        loopLength /= width;
        // Both loop bits set read as ping-pong, the bit FastTracker 2 tests first.
        const std::uint8_t loop = type & kSampleLoopMask;
        if (loop != 0 && loopLength > 0 && loopStart < sample.length) {
            sample.loop.kind
                = (loop & kSampleLoopPingPong) ? tracker::LoopKind::kPingPong : tracker::LoopKind::kForward;
            sample.loop.start = loopStart;
            // The inner min keeps a huge loop length from wrapping the sum. With 1000 points,
            // start 900 and loop length 0xFFFFFFFF it gives 900 + 1000, cut to 1000; without it
            // the sum would wrap to 899, before the start.
            sample.loop.end = std::min(sample.length, loopStart + std::min(loopLength, sample.length));
        }
        sample.vibratoType = instrument.vibratoType;
        sample.vibratoSweep = instrument.vibratoSweep;
        sample.vibratoDepth = instrument.vibratoDepth;
        sample.vibratoRate = instrument.vibratoRate;
        song.samples.push_back(std::move(sample));
        // Steps by the file's header size, but at most to the end of the file, so an oversized
        // last header is no failure. If another header is due, the check at the top of the loop
        // reports it.
        in.Seek(at + std::min<std::size_t>(sampleHeaderSize, in.Size() - at));
    }
    for (std::size_t note = 0; note < kNoteMapLength; ++note) {
        const std::uint8_t local = noteMap[note];
        instrument.noteSample[note] = local < sampleCount ? std::uint8_t(pending.firstSample + local + 1) : 0;
        // Notes are not transposed: entry 0 gives 1, the model's C-0, and entry 95 gives 96.
        instrument.noteMap[note] = std::uint8_t(note + 1);
    }
    song.instruments.push_back(std::move(instrument));
    return {};
}

// Expects the reader at the instrument's first sample byte. The samples lie back to back in header
// order, so calls must follow instrument order and each span must be taken by its full byte count.
std::string ReadSampleData(
    tracker::ByteReader& in, std::uint32_t number, const PendingSamples& pending, tracker::Song& song)
{
    for (std::uint32_t s = 0; s < pending.count; ++s) {
        tracker::Sample& sample = song.samples[pending.firstSample + s];
        const std::uint8_t* bytes = in.Span(pending.bytes[s]);
        if (bytes == nullptr)
            return Instrument(number) + "'s samples run past the end of the file";
        // Resized only after the span was found in the file, so a false length in a header fails
        // before any memory is asked for.
        sample.data.resize(std::size_t(sample.length) + tracker::Sample::kGuardPoints);
        // Delta-coded: each stored value is the step from the point before.
        if (sample.sixteenBit) {
            std::int16_t level = 0;
            for (std::uint32_t i = 0; i < sample.length; ++i) {
                // Low byte first; the cast back to 16 bits lets the running level wrap, which
                // delta coding relies on.
                level = std::int16_t(level + std::int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
                sample.data[i] = level;
            }
        } else {
            std::int8_t level = 0;
            for (std::uint32_t i = 0; i < sample.length; ++i) {
                // Wraps in 8 bits before scaling: steps 100 and 100 give 100, then 200, which
                // becomes -56 and is stored as -14336.
                level = std::int8_t(level + std::int8_t(bytes[i]));
                sample.data[i] = std::int16_t(level * 256);
            }
        }
        // The guard points repeat the last level, or are 0 for an empty sample.
        const std::int16_t last = sample.length > 0 ? sample.data[sample.length - 1] : 0;
        std::fill(sample.data.begin() + sample.length, sample.data.end(), last);
    }
    return {};
}

}  // namespace xmformat
