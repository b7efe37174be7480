#include "s3m_loader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "byte_reader.h"
#include "s3m_format.h"

namespace s3mformat {

namespace {

using tracker::ByteReader;
using tracker::LoadOutcome;

LoadOutcome Refuse(std::string why)
{
    return LoadOutcome{nullptr, std::move(why)};
}

std::string Numbered(const char* what, std::size_t index, const char* rest)
{
    return std::string(what) + " " + std::to_string(index + 1) + rest;
}

struct Header {
    std::uint16_t orders = 0;
    std::uint16_t instruments = 0;
    std::uint16_t patterns = 0;
    std::uint16_t flags = 0;
    std::uint16_t version = 0;
    std::uint16_t sampleFormat = 0;
    std::uint8_t masterVolume = 0;
    std::uint8_t defaultPan = 0;
};

void ReadChannels(const std::uint8_t* data, tracker::Song& song, bool stereo)
{
    song.channels = kChannels;
    song.channelSettings.resize(kChannels);
    for (std::uint32_t c = 0; c < kChannels; ++c) {
        tracker::ChannelSetting& setting = song.channelSettings[c];
        setting.raw = data[kChannelSettingsOffset + c];
        setting.enabled = setting.raw < kChannelDisabled;
        const std::uint8_t type = setting.raw & 0x7F;
        // Mono files (the master volume's stereo bit clear) play every channel in the middle, as
        // do the AdLib channels.
        setting.pan = 128;
        if (stereo && type < kFirstAdlib)
            setting.pan = std::uint8_t((type < kFirstRight ? kPanLeft : kPanRight) * 17);
    }
}

// The pannings a file may give after its pointers: a byte per channel, its low nibble the
// panning when bit 5 is set, else the channel keeps its side's.
void ReadPannings(const std::uint8_t* pans, tracker::Song& song)
{
    for (std::uint32_t c = 0; c < kChannels; ++c) {
        if (pans[c] & kPanGiven)
            song.channelSettings[c].pan = std::uint8_t((pans[c] & 0x0F) * 17);
    }
}

// Sample points into int16 with the guard copies after the end.
void ReadPoints(
    const std::uint8_t* bytes, std::uint32_t points, bool sixteenBit, bool isUnsigned, tracker::Sample& sample)
{
    sample.data.resize(std::size_t(points) + tracker::Sample::kGuardPoints);
    for (std::uint32_t i = 0; i < points; ++i) {
        std::int32_t v;
        if (sixteenBit) {
            std::uint16_t w = std::uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
            if (isUnsigned)
                w ^= 0x8000;
            v = std::int16_t(w);
        } else {
            std::uint8_t b = bytes[i];
            if (isUnsigned)
                b ^= 0x80;
            v = std::int8_t(b) * 256;
        }
        sample.data[i] = std::int16_t(v);
    }
    const std::int16_t last = points ? sample.data[points - 1] : 0;
    std::fill(sample.data.begin() + points, sample.data.end(), last);
    sample.length = points;
}

std::string ReadSample(const std::uint8_t* data, std::size_t size, const std::uint8_t* ins, std::size_t index,
    bool isUnsigned, tracker::Sample& sample)
{
    ByteReader r(ins, kInstrumentBytes);
    r.Seek(kMemSegHigh);
    const std::uint32_t high = r.U8();
    const std::uint32_t low = r.U16();
    const std::size_t offset = std::size_t((high << 16) | low) * kParagraph;
    std::uint32_t length = r.U32();
    std::uint32_t loopBegin = r.U32();
    std::uint32_t loopEnd = r.U32();
    r.Seek(kPack);
    const std::uint8_t pack = r.U8();
    const std::uint8_t flags = r.U8();
    sample.sixteenBit = (flags & kSample16Bit) != 0;
    sample.stereo = (flags & kSampleStereo) != 0;
    if (pack != kPackNone) {
        // Packed samples (Scream Tracker's never-finished ADPCM) are left silent: the song plays.
        length = 0;
    }
    if (length == 0)
        return {};
    const std::size_t pointBytes = sample.sixteenBit ? 2 : 1;
    if (offset >= size)
        return Numbered("instrument", index, "'s sample lies past the end of the file");
    // A file cut short a little inside its last sample keeps what it holds of it, as Scream
    // Tracker loads it; only a sample that starts past the end is damage.
    const std::size_t held = (size - offset) / pointBytes;
    length = std::uint32_t(std::min<std::size_t>(length, held));
    ReadPoints(data + offset, length, sample.sixteenBit, isUnsigned, sample);
    loopEnd = std::min(loopEnd, length);
    if ((flags & kSampleLoop) && loopBegin < loopEnd)
        sample.loop = tracker::Loop{tracker::LoopKind::kForward, loopBegin, loopEnd};
    return {};
}

std::string ReadInstrument(const std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t index,
    bool isUnsigned, tracker::Sample& sample)
{
    ByteReader r(data, size);
    if (!r.HasAt(offset, kInstrumentBytes))
        return Numbered("instrument", index, "'s header runs past the end of the file");
    const std::uint8_t* ins = data + offset;
    auto text = [&](std::size_t at, std::size_t bytes) {
        ByteReader t(ins, kInstrumentBytes);
        t.Seek(at);
        return t.Text(bytes);
    };
    sample.fileName = text(kInstrumentFileName, kFileNameBytes);
    sample.name = text(kInstrumentName, kTitleBytes);
    ByteReader fields(ins, kInstrumentBytes);
    fields.Seek(kVolume);
    sample.volume = std::min<std::uint8_t>(fields.U8(), 64);
    fields.Seek(kC2Speed);
    sample.c5Speed = fields.U32();
    const std::uint8_t type = ins[0];
    if (type == std::uint8_t(InstrumentType::kSample))
        return ReadSample(data, size, ins, index, isUnsigned, sample);
    if (type >= std::uint8_t(InstrumentType::kAdlibMelody) && type <= std::uint8_t(InstrumentType::kLastAdlibDrum)) {
        sample.adlib = true;
        std::memcpy(sample.patch.registers.data(), ins + kAdlibRegisters, sample.patch.registers.size());
    }
    // Type 0, and types Scream Tracker never wrote, are empty slots.
    return {};
}

// Octave and semitone nibbles into 1..120. Semitones 12-15, which no tracker's keyboard enters,
// count on into the next octave (B-3 + 1 is C-4), as libxmp reads them.
std::uint8_t NoteOf(std::uint8_t packed)
{
    const unsigned note = (packed >> 4) * 12u + (packed & 0x0F) + 1;
    return std::uint8_t(std::min(note, unsigned(tracker::kLastNote)));
}

// One packed pattern: rows of channel bytes, each row ended by a zero.
std::string ReadPattern(
    const std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t index, tracker::Pattern& pattern)
{
    pattern.rows = kRows;
    pattern.cells.assign(std::size_t(kRows) * kChannels, tracker::Cell{});
    if (offset == 0)
        return {}; // no pointer: an empty pattern, as Scream Tracker saves one
    ByteReader r(data, size);
    r.Seek(offset);
    r.U16();
    if (r.Failed())
        return Numbered("pattern", index, " lies past the end of the file");
    // The length word is not trusted: trackers other than Scream Tracker wrote it short of the
    // rows (some without the word itself, some less still). The rows end at the 64th row's zero.
    ByteReader rows(data, size);
    rows.Seek(offset + 2);
    for (std::uint32_t row = 0; row < kRows; ++row) {
        for (;;) {
            const std::uint8_t what = rows.U8();
            if (rows.Failed())
                return Numbered("pattern", index, "'s rows run past the end of the file");
            if (what == 0)
                break;
            tracker::Cell& cell = pattern.cells[std::size_t(row) * kChannels + (what & kChannelMask)];
            if (what & kHasNote) {
                const std::uint8_t note = rows.U8();
                cell.instrument = rows.U8();
                if (note == kNoteCut)
                    cell.note = tracker::kNoteCut;
                else if (note != kNoteNone)
                    cell.note = NoteOf(note);
            }
            if (what & kHasVolume) {
                cell.volume = rows.U8();
                cell.hasVolume = true;
            }
            if (what & kHasEffect) {
                cell.effect = rows.U8();
                cell.param = rows.U8();
            }
            if (rows.Failed())
                return Numbered("pattern", index, "'s rows run past the end of the file");
        }
    }
    return {};
}

} // namespace

bool Probe(const std::uint8_t* data, std::size_t size)
{
    return size >= kHeaderBytes && data[kTypeOffset] == kModuleType
        && std::memcmp(data + kSignatureOffset, kSignature, sizeof kSignature) == 0;
}

tracker::LoadOutcome Load(const std::uint8_t* data, std::size_t size)
{
    if (!Probe(data, size))
        return Refuse("the header is not a Scream Tracker 3 module's");
    auto song = std::make_unique<tracker::Song>();
    song->format = tracker::Format::kS3m;
    ByteReader r(data, size);
    song->title = r.Text(kTitleBytes);
    Header h;
    r.Seek(kOrderCountOffset);
    h.orders = r.U16();
    h.instruments = r.U16();
    h.patterns = r.U16();
    h.flags = r.U16();
    h.version = r.U16();
    h.sampleFormat = r.U16();
    r.Seek(kGlobalVolumeOffset);
    song->globalVolume = std::min<std::uint8_t>(r.U8(), 64);
    song->initialSpeed = r.U8();
    song->initialTempo = r.U8();
    h.masterVolume = r.U8();
    r.Skip(1);
    h.defaultPan = r.U8();
    song->trackerVersion = h.version;
    song->tracker = TrackerName(h.version);
    song->mixVolume = h.masterVolume & 0x7F;
    const bool stereo = (h.masterVolume & kMasterStereoBit) != 0;
    if (stereo)
        song->flags |= tracker::kFlagStereo;
    if ((h.flags & kFlagFastVolumeSlides) || h.version == kFastSlidesVersion)
        song->flags |= tracker::kFlagFastVolumeSlides;
    if (h.flags & kFlagAmigaLimits)
        song->flags |= tracker::kFlagAmigaLimits;
    if (h.flags & kFlagZeroVolumeStop)
        song->flags |= tracker::kFlagZeroVolumeStop;
    if (h.sampleFormat != kSamplesUnsigned)
        song->flags |= tracker::kFlagSignedSamples;
    ReadChannels(data, *song, stereo);

    r.Seek(kHeaderBytes);
    const std::uint8_t* orders = r.Span(h.orders);
    if (!orders)
        return Refuse("the order list runs past the end of the file");
    song->orders.assign(orders, orders + h.orders);
    std::vector<std::size_t> instrumentAt(h.instruments);
    std::vector<std::size_t> patternAt(h.patterns);
    for (auto& at : instrumentAt)
        at = std::size_t(r.U16()) * kParagraph;
    for (auto& at : patternAt)
        at = std::size_t(r.U16()) * kParagraph;
    if (r.Failed())
        return Refuse("the instrument and pattern pointers run past the end of the file");
    if (h.defaultPan == kDefaultPanMarker) {
        song->flags |= tracker::kFlagDefaultPanning;
        const std::uint8_t* pans = r.Span(kChannels);
        if (!pans)
            return Refuse("the channel pannings run past the end of the file");
        if (stereo)
            ReadPannings(pans, *song);
    }

    const bool isUnsigned = h.sampleFormat == kSamplesUnsigned;
    song->samples.resize(h.instruments);
    for (std::size_t i = 0; i < h.instruments; ++i) {
        if (instrumentAt[i] == 0)
            continue;
        std::string failure = ReadInstrument(data, size, instrumentAt[i], i, isUnsigned, song->samples[i]);
        if (!failure.empty())
            return Refuse(std::move(failure));
    }
    song->patterns.resize(h.patterns);
    for (std::size_t p = 0; p < h.patterns; ++p) {
        std::string failure = ReadPattern(data, size, patternAt[p], p, song->patterns[p]);
        if (!failure.empty())
            return Refuse(std::move(failure));
    }
    return LoadOutcome{std::move(song), {}};
}

} // namespace s3mformat
