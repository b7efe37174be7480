#include "it_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "byte_reader.h"
#include "it_format.h"
#include "it_sections.h"

namespace itformat {

namespace {

struct Header {
    std::uint16_t orders, instruments, samples, patterns, cwt, cmwt, flags, special;
};

std::string TrackerName(std::uint16_t cwt)
{
    char text[64];
    if (cwt < 0x1000)
        std::snprintf(text, sizeof text, "Impulse Tracker %X.%02X", cwt >> 8, cwt & 0xFF);
    else
        std::snprintf(text, sizeof text, "a tracker compatible with Impulse Tracker (version %04X)", cwt);
    return text;
}

std::uint32_t SongFlags(std::uint16_t flags)
{
    std::uint32_t out = 0;
    const std::pair<std::uint16_t, tracker::SongFlag> map[] = {
        {kFlagStereo, tracker::kFlagStereo},
        {kFlagInstruments, tracker::kFlagInstruments},
        {kFlagLinearSlides, tracker::kFlagLinearSlides},
        {kFlagOldEffects, tracker::kFlagOldEffects},
        {kFlagCompatibleGxx, tracker::kFlagCompatibleGxx},
        {kFlagMidiPitch, tracker::kFlagMidiPitch},
        {kFlagEmbeddedMidi, tracker::kFlagEmbeddedMidi},
    };
    for (const auto& [bit, flag] : map) {
        if (flags & bit)
            out |= flag;
    }
    return out;
}

// The message: lines ended by carriage returns in the file, by '\n' in the song.
std::string Message(std::span<const std::uint8_t> file, std::uint32_t offset, std::uint16_t length)
{
    if (offset >= file.size())
        return {};
    const std::size_t size = std::min<std::size_t>(length, file.size() - offset);
    std::string text(reinterpret_cast<const char*>(file.data() + offset), size);
    text.resize(std::strlen(text.c_str()));
    std::replace(text.begin(), text.end(), '\r', '\n');
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string MacroText(const std::uint8_t* bytes)
{
    std::string text(reinterpret_cast<const char*>(bytes), kMacroSize);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string Numbered(const char* what, std::size_t index, const std::string& failure)
{
    return std::string(what) + " " + std::to_string(index + 1) + ": " + failure;
}

}  // namespace

bool Probe(const std::uint8_t* data, std::size_t size)
{
    return size >= 4 && std::memcmp(data, kSignature, 4) == 0;
}

tracker::LoadOutcome Load(const std::uint8_t* data, std::size_t size)
{
    tracker::LoadOutcome outcome;
    const std::span<const std::uint8_t> file(data, size);
    if (!Probe(data, size) || size < kHeaderSize) {
        outcome.failure = "its header is cut short";
        return outcome;
    }
    tracker::ByteReader r(data, size);
    auto song = std::make_unique<tracker::Song>();
    song->format = tracker::Format::kIt;
    r.Seek(kTitleOffset);
    song->title = r.Text(kTitleSize);
    r.Seek(kCountsOffset);
    Header h{r.U16(), r.U16(), r.U16(), r.U16(), r.U16(), r.U16(), r.U16(), r.U16()};
    song->trackerVersion = h.cwt;
    song->tracker = TrackerName(h.cwt);
    song->flags = SongFlags(h.flags);
    song->globalVolume = std::min<std::uint8_t>(r.U8(), 128);
    song->mixVolume = std::min<std::uint8_t>(r.U8(), 128);
    song->initialSpeed = r.U8();
    song->initialTempo = r.U8();
    song->panSeparation = std::min<std::uint8_t>(r.U8(), 128);
    r.Skip(1);
    const std::uint16_t messageLength = r.U16();
    const std::uint32_t messageOffset = r.U32();
    if (song->initialSpeed == 0)
        song->initialSpeed = 6;
    if (song->initialTempo < 32)
        song->initialTempo = 125;

    const std::size_t pointers = kHeaderSize + h.orders;
    const std::size_t tableBytes = (std::size_t(h.instruments) + h.samples + h.patterns) * 4;
    if (!r.HasAt(pointers, tableBytes)) {
        outcome.failure = "its order list and part pointers run past the end of the file";
        return outcome;
    }
    r.Seek(kHeaderSize);
    for (std::uint32_t i = 0; i < h.orders; ++i)
        song->orders.push_back(r.U8());
    std::vector<std::uint32_t> instrumentAt(h.instruments), sampleAt(h.samples), patternAt(h.patterns);
    for (auto* table : {&instrumentAt, &sampleAt, &patternAt}) {
        for (std::uint32_t& at : *table)
            at = r.U32();
    }
    if (h.special & kSpecialEditHistory) {
        const std::uint16_t entries = r.U16();
        r.Skip(std::size_t(entries) * 8);
    }
    if ((h.special & kSpecialMidiConfig) && r.Has(kMidiConfigSize)) {
        const std::uint8_t* config = r.Span(kMidiConfigSize);
        for (std::size_t i = 0; i < kParameteredMacros + kFixedMacros; ++i)
            song->midiMacros.push_back(MacroText(config + (kGlobalMacros + i) * kMacroSize));
    }
    if (h.special & kSpecialMessage)
        song->message = Message(file, messageOffset, messageLength);

    // The song is as wide as the highest channel any pattern writes to.
    std::uint32_t channels = 1;
    for (std::uint32_t at : patternAt)
        channels = std::max(channels, PatternChannels(file, at));
    song->channels = channels;
    r.Seek(kChannelPanOffset);
    const std::uint8_t* pans = r.Span(kChannels);
    const std::uint8_t* volumes = r.Span(kChannels);
    for (std::uint32_t c = 0; c < channels; ++c) {
        tracker::ChannelSetting setting;
        setting.enabled = (pans[c] & kChannelDisabled) == 0;
        const std::uint8_t pan = pans[c] & 0x7F;
        setting.surround = pan == kPanSurround;
        setting.pan = std::uint8_t(std::min(255, std::min<int>(pan, 64) * 4));
        if (setting.surround)
            setting.pan = 128;
        setting.volume = std::min<std::uint8_t>(volumes[c], 64);
        setting.raw = pans[c];
        song->channelSettings.push_back(setting);
    }

    const bool oldInstruments = h.cmwt < kNewInstrumentsVersion;
    song->instruments.resize(h.instruments);
    for (std::size_t i = 0; i < h.instruments; ++i) {
        const std::string failure = ReadInstrument(file, instrumentAt[i], oldInstruments, song->instruments[i]);
        if (!failure.empty()) {
            outcome.failure = Numbered("instrument", i, failure);
            return outcome;
        }
    }
    song->samples.resize(h.samples);
    for (std::size_t i = 0; i < h.samples; ++i) {
        const std::string failure = ReadSample(file, sampleAt[i], song->samples[i]);
        if (!failure.empty()) {
            outcome.failure = Numbered("sample", i, failure);
            return outcome;
        }
    }
    song->patterns.resize(h.patterns);
    for (std::size_t i = 0; i < h.patterns; ++i) {
        const std::string failure = ReadPattern(file, patternAt[i], channels, song->patterns[i]);
        if (!failure.empty()) {
            outcome.failure = "pattern " + std::to_string(i) + ": " + failure;  // the tracker counts patterns from 0
            return outcome;
        }
    }
    outcome.song = std::move(song);
    return outcome;
}

}  // namespace itformat
