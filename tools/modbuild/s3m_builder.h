// Builds S3M files in memory, for tests and fuzz seeds.
//
//   S3mBuilder m;                               // channels 1-4 on L1 R1 L2 R2
//   int lead = m.AddSample(S3mSample::Constant(100, 64));
//   m.SetCell(0, 0, 0, S3mNote(4, 0, lead));    // pattern 0, row 0, channel 0: C-4
//   m.SetOrders({0});
//   std::vector<std::uint8_t> bytes = m.Bytes();
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "s3m/s3m_format.h"

namespace modbuild {

// One cell as the file codes it: note 255 none, 254 cut, else octave << 4 | semitone.
struct S3mCell {
    std::uint8_t note = s3mformat::kNoteNone;
    std::uint8_t instrument = 0;
    std::optional<std::uint8_t> volume;
    std::uint8_t effect = 0; // 1..26 = A..Z
    std::uint8_t param = 0;
};

inline S3mCell S3mNote(std::uint8_t octave, std::uint8_t semitone, std::uint8_t instrument = 0,
    std::optional<std::uint8_t> volume = std::nullopt, char effect = 0, std::uint8_t param = 0)
{
    return S3mCell{
        std::uint8_t(octave << 4 | semitone), instrument, volume, std::uint8_t(effect ? effect - 'A' + 1 : 0), param};
}

inline S3mCell S3mFx(char effect, std::uint8_t param)
{
    return S3mCell{s3mformat::kNoteNone, 0, std::nullopt, std::uint8_t(effect - 'A' + 1), param};
}

inline S3mCell S3mCut()
{
    S3mCell cell;
    cell.note = s3mformat::kNoteCut;
    return cell;
}

inline S3mCell S3mInstrument(std::uint8_t instrument)
{
    S3mCell cell;
    cell.instrument = instrument;
    return cell;
}

struct S3mSample {
    std::string name;
    std::vector<std::int16_t> points; // 8-bit samples keep the high byte
    bool sixteenBit = false;
    std::uint8_t volume = 64;
    std::uint32_t c2speed = 8363;
    bool loop = false;
    std::uint32_t loopBegin = 0;
    std::uint32_t loopEnd = 0;
    std::optional<std::array<std::uint8_t, 12>> adlib; // an AdLib melody instrument instead
    std::optional<std::uint32_t> lengthField; // a length to write other than the data's

    static S3mSample Constant(std::uint32_t length, std::int8_t level, std::uint8_t volume = 64)
    {
        S3mSample s;
        s.points.assign(length, std::int16_t(level * 256));
        s.volume = volume;
        return s;
    }
    static S3mSample Adlib(std::array<std::uint8_t, 12> registers, std::uint8_t volume = 64)
    {
        S3mSample s;
        s.adlib = registers;
        s.volume = volume;
        return s;
    }
};

class S3mBuilder {
public:
    // Channels 1..enabled on L1, R1, L2, R2, ... (the order Scream Tracker gives new songs), the
    // rest disabled.
    explicit S3mBuilder(std::uint32_t enabled = 4)
    {
        for (std::uint32_t c = 0; c < s3mformat::kChannels; ++c) {
            m_channels[c] = c < enabled ? std::uint8_t((c % 2) * 8 + c / 2) : 255;
        }
    }

    std::string title = "test";
    std::uint8_t speed = 6;
    std::uint8_t tempo = 125;
    std::uint8_t globalVolume = 64;
    std::uint8_t masterVolume = 0xB0; // stereo, 48
    std::uint16_t flags = 0;
    std::uint16_t trackerVersion = 0x1320;
    std::uint16_t sampleFormat = s3mformat::kSamplesUnsigned;
    std::optional<std::array<std::uint8_t, 32>> pannings; // written after the pointers

    void SetChannel(std::uint32_t channel, std::uint8_t setting) { m_channels[channel] = setting; }
    int AddSample(S3mSample sample)
    {
        m_samples.push_back(std::move(sample));
        return int(m_samples.size());
    }
    void AddEmptyInstrument() { m_samples.push_back(std::nullopt); }
    void SetCell(std::uint32_t pattern, std::uint32_t row, std::uint32_t channel, S3mCell cell)
    {
        if (pattern >= m_patterns.size())
            m_patterns.resize(pattern + 1);
        m_patterns[pattern][row * 32 + channel] = cell;
    }
    void SetOrders(std::vector<std::uint8_t> orders) { m_orders = std::move(orders); }
    void SetPatternCount(std::uint32_t count) { m_patterns.resize(std::max<std::size_t>(m_patterns.size(), count)); }

    std::vector<std::uint8_t> Bytes() const
    {
        using namespace s3mformat;
        std::vector<std::uint8_t> out(kHeaderBytes, 0);
        std::memcpy(out.data(), title.data(), std::min<std::size_t>(title.size(), kTitleBytes - 1));
        out[28] = 0x1A;
        out[kTypeOffset] = kModuleType;
        Put16(out, kOrderCountOffset, std::uint16_t(m_orders.size()));
        Put16(out, kInstrumentCountOffset, std::uint16_t(m_samples.size()));
        Put16(out, kPatternCountOffset, std::uint16_t(m_patterns.size()));
        Put16(out, kFlagsOffset, flags);
        Put16(out, kTrackerOffset, trackerVersion);
        Put16(out, kSampleFormatOffset, sampleFormat);
        std::memcpy(out.data() + kSignatureOffset, kSignature, 4);
        out[kGlobalVolumeOffset] = globalVolume;
        out[kSpeedOffset] = speed;
        out[kTempoOffset] = tempo;
        out[kMasterVolumeOffset] = masterVolume;
        out[kDefaultPanOffset] = pannings ? kDefaultPanMarker : 0;
        std::copy(m_channels.begin(), m_channels.end(), out.begin() + kChannelSettingsOffset);
        out.insert(out.end(), m_orders.begin(), m_orders.end());
        const std::size_t instrumentPointers = out.size();
        out.resize(out.size() + 2 * (m_samples.size() + m_patterns.size()));
        if (pannings)
            out.insert(out.end(), pannings->begin(), pannings->end());

        std::vector<std::size_t> instrumentAt(m_samples.size());
        for (std::size_t i = 0; i < m_samples.size(); ++i) {
            if (!m_samples[i])
                continue;
            Align(out);
            Put16(out, instrumentPointers + 2 * i, std::uint16_t(out.size() / kParagraph));
            instrumentAt[i] = out.size();
            out.resize(out.size() + kInstrumentBytes);
        }
        for (std::size_t p = 0; p < m_patterns.size(); ++p) {
            Align(out);
            Put16(out, instrumentPointers + 2 * (m_samples.size() + p), std::uint16_t(out.size() / kParagraph));
            const std::vector<std::uint8_t> packed = Pack(m_patterns[p]);
            out.insert(out.end(), packed.begin(), packed.end());
        }
        for (std::size_t i = 0; i < m_samples.size(); ++i) {
            if (m_samples[i])
                WriteInstrument(out, instrumentAt[i], *m_samples[i]);
        }
        return out;
    }

private:
    static void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v)
    {
        out[at] = std::uint8_t(v);
        out[at + 1] = std::uint8_t(v >> 8);
    }
    static void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
    {
        Put16(out, at, std::uint16_t(v));
        Put16(out, at + 2, std::uint16_t(v >> 16));
    }
    static void Align(std::vector<std::uint8_t>& out) { out.resize((out.size() + 15) / 16 * 16); }

    void WriteInstrument(std::vector<std::uint8_t>& out, std::size_t at, const S3mSample& s) const
    {
        using namespace s3mformat;
        std::memcpy(out.data() + at + kInstrumentName, s.name.data(), std::min<std::size_t>(s.name.size(), 27));
        out[at + kVolume] = s.volume;
        Put32(out, at + kC2Speed, s.c2speed);
        if (s.adlib) {
            out[at] = std::uint8_t(InstrumentType::kAdlibMelody);
            std::copy(s.adlib->begin(), s.adlib->end(), out.begin() + at + kAdlibRegisters);
            std::memcpy(out.data() + at + 76, "SCRI", 4);
            return;
        }
        out[at] = std::uint8_t(InstrumentType::kSample);
        std::memcpy(out.data() + at + 76, "SCRS", 4);
        Align(out);
        const std::size_t data = out.size();
        out[at + kMemSegHigh] = std::uint8_t((data / kParagraph) >> 16);
        Put16(out, at + kMemSegLow, std::uint16_t(data / kParagraph));
        Put32(out, at + kLength, s.lengthField.value_or(std::uint32_t(s.points.size())));
        Put32(out, at + kLoopBegin, s.loopBegin);
        Put32(out, at + kLoopEnd, s.loopEnd);
        out[at + kSampleFlags] = std::uint8_t((s.loop ? kSampleLoop : 0) | (s.sixteenBit ? kSample16Bit : 0));
        const bool isUnsigned = sampleFormat == kSamplesUnsigned;
        for (std::int16_t p : s.points) {
            if (s.sixteenBit) {
                const std::uint16_t w = std::uint16_t(p) ^ (isUnsigned ? 0x8000 : 0);
                out.push_back(std::uint8_t(w));
                out.push_back(std::uint8_t(w >> 8));
            } else {
                out.push_back(std::uint8_t((p >> 8) ^ (isUnsigned ? 0x80 : 0)));
            }
        }
    }

    static std::vector<std::uint8_t> Pack(const std::map<std::uint32_t, S3mCell>& cells)
    {
        using namespace s3mformat;
        std::vector<std::uint8_t> out(2, 0);
        for (std::uint32_t row = 0; row < kRows; ++row) {
            for (std::uint32_t c = 0; c < kChannels; ++c) {
                auto it = cells.find(row * 32 + c);
                if (it == cells.end())
                    continue;
                const S3mCell& cell = it->second;
                std::uint8_t what = std::uint8_t(c);
                const bool note = cell.note != kNoteNone || cell.instrument;
                if (note)
                    what |= kHasNote;
                if (cell.volume)
                    what |= kHasVolume;
                if (cell.effect)
                    what |= kHasEffect;
                out.push_back(what);
                if (note) {
                    out.push_back(cell.note);
                    out.push_back(cell.instrument);
                }
                if (cell.volume)
                    out.push_back(*cell.volume);
                if (cell.effect) {
                    out.push_back(cell.effect);
                    out.push_back(cell.param);
                }
            }
            out.push_back(0);
        }
        Put16(out, 0, std::uint16_t(out.size()));
        return out;
    }

    std::array<std::uint8_t, 32> m_channels{};
    std::vector<std::optional<S3mSample>> m_samples;
    std::vector<std::map<std::uint32_t, S3mCell>> m_patterns;
    std::vector<std::uint8_t> m_orders;
};

} // namespace modbuild
