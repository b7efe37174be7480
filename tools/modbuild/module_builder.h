// Builds module files in memory, for tests, fuzz seeds, benchmarks and the demo song.
//
//   ModuleBuilder m(4);                       // 4 channels, "M.K."
//   int lead = m.AddSample(Sample::Square("lead", 64, 32));
//   m.SetCell(0, 0, 0, Note(428, lead));       // pattern 0, row 0, channel 0
//   m.SetOrders({0});
//   std::vector<std::uint8_t> bytes = m.Bytes();
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "mod_format.h"

namespace modbuild {

// One pattern cell. period 0 = no note; sample 0 = none.
using modformat::Cell;

inline Cell Note(std::uint16_t period, std::uint8_t sample = 0, std::uint8_t effect = 0, std::uint8_t param = 0)
{
    return Cell{period, sample, effect, param};
}

inline Cell Fx(std::uint8_t effect, std::uint8_t param)
{
    return Cell{0, 0, effect, param};
}

// A sample as it goes into the file. Loop points are in bytes and written as words (halved);
// the declared length follows the data unless lengthWords says otherwise.
struct Sample {
    std::string name;
    std::vector<std::int8_t> data;
    std::uint8_t finetune = 0;
    std::uint8_t volume = 64;
    std::uint32_t loopStart = 0;   // bytes
    std::uint32_t loopLength = 0;  // bytes; 0 = no loop
    std::optional<std::uint16_t> lengthWords;      // raw header words, to write odd headers
    std::optional<std::uint16_t> loopStartWords;
    std::optional<std::uint16_t> loopLengthWords;

    // A square wave of `length` points with `period` points per cycle, amplitude +-amp.
    static Sample Square(std::string name, std::uint32_t length, std::uint32_t period, std::int8_t amp = 100)
    {
        Sample s;
        s.name = std::move(name);
        for (std::uint32_t i = 0; i < length; ++i)
            s.data.push_back((i % period) < period / 2 ? amp : static_cast<std::int8_t>(-amp));
        return s;
    }
    // A constant level: handy to see exact volumes and group weights in the output.
    static Sample Constant(std::string name, std::uint32_t length, std::int8_t level)
    {
        Sample s;
        s.name = std::move(name);
        s.data.assign(length, level);
        return s;
    }
    // 0, 1, 2, ... wrapping at 128: each point tells where the mixer is reading.
    static Sample Ramp(std::string name, std::uint32_t length)
    {
        Sample s;
        s.name = std::move(name);
        for (std::uint32_t i = 0; i < length; ++i)
            s.data.push_back(static_cast<std::int8_t>(i & 127));
        return s;
    }
    Sample& Loop(std::uint32_t startBytes, std::uint32_t lengthBytes)
    {
        loopStart = startBytes;
        loopLength = lengthBytes;
        return *this;
    }
};

class ModuleBuilder {
public:
    static constexpr int kRows = modformat::kRowsPerPattern;

    // A 31-sample module with the usual signature for the channel count
    // ("M.K." for 4, "nCHN" for 1..9, "1nCH" for 10..16).
    explicit ModuleBuilder(unsigned channels = 4) : m_channels(channels)
    {
        if (channels == 4)
            m_signature = "M.K.";
        else if (channels < 10)
            m_signature = std::to_string(channels) + "CHN";
        else
            m_signature = std::to_string(channels) + "CH";
    }

    // The 15-sample layout: no signature, 4 channels.
    static ModuleBuilder FifteenSample()
    {
        ModuleBuilder m(4);
        m.m_signature.clear();
        return m;
    }

    ModuleBuilder& SetTitle(std::string title) { m_title = std::move(title); return *this; }
    // Any 4 bytes; the channel count of the pattern data stays as constructed.
    ModuleBuilder& SetSignature(std::string sig) { m_signature = std::move(sig); return *this; }
    ModuleBuilder& SetOrders(std::vector<std::uint8_t> orders) { m_orders = std::move(orders); return *this; }
    // The song length byte; by default the number of orders given.
    ModuleBuilder& SetSongLengthByte(std::uint8_t n) { m_songLength = n; return *this; }
    // How many patterns to write; by default one more than the largest order entry below 64.
    ModuleBuilder& SetPatternCount(unsigned n) { m_patternCount = n; return *this; }
    // Extra bytes after the sample data.
    ModuleBuilder& SetTrailer(std::vector<std::uint8_t> bytes) { m_trailer = std::move(bytes); return *this; }

    unsigned Channels() const { return m_channels; }
    unsigned SampleSlots() const { return m_signature.empty() ? 15u : 31u; }

    // Returns the sample's number (1-based).
    int AddSample(Sample s)
    {
        m_samples.push_back(std::move(s));
        return static_cast<int>(m_samples.size());
    }
    Sample& SampleAt(int number) { return m_samples.at(static_cast<std::size_t>(number - 1)); }

    ModuleBuilder& SetCell(unsigned pattern, unsigned row, unsigned channel, Cell cell)
    {
        Grow(pattern);
        m_patterns[pattern][row * m_channels + channel] = cell;
        return *this;
    }
    Cell GetCell(unsigned pattern, unsigned row, unsigned channel) const
    {
        return pattern < m_patterns.size() ? m_patterns[pattern][row * m_channels + channel] : Cell{};
    }

    // The whole file.
    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> out;
        PutText(out, m_title, modformat::kTitleBytes);
        const unsigned slotCount = SampleSlots();
        for (unsigned k = 0; k < slotCount; ++k) {
            Sample s = k < m_samples.size() ? m_samples[k] : Sample{};
            PutText(out, s.name, modformat::kSampleNameBytes);
            PutWord(out, s.lengthWords ? *s.lengthWords : static_cast<std::uint16_t>(s.data.size() / 2));
            out.push_back(s.finetune);
            out.push_back(s.volume);
            PutWord(out, s.loopStartWords ? *s.loopStartWords : static_cast<std::uint16_t>(s.loopStart / 2));
            PutWord(out, s.loopLengthWords ? *s.loopLengthWords
                                           : static_cast<std::uint16_t>(s.loopLength ? s.loopLength / 2 : 1));
        }
        out.push_back(m_songLength ? *m_songLength : static_cast<std::uint8_t>(m_orders.size()));
        out.push_back(127);
        for (unsigned i = 0; i < modformat::kOrderListBytes; ++i)
            out.push_back(i < m_orders.size() ? m_orders[i] : 0);
        if (!m_signature.empty())
            PutText(out, m_signature, modformat::kSignatureBytes);

        for (unsigned p = 0; p < PatternCount(); ++p) {
            for (unsigned i = 0; i < kRows * m_channels; ++i) {
                const Cell c = p < m_patterns.size() ? m_patterns[p][i] : Cell{};
                std::uint8_t bytes[modformat::kCellBytes];
                modformat::EncodeCell(c, bytes);
                out.insert(out.end(), bytes, bytes + modformat::kCellBytes);
            }
        }
        for (unsigned k = 0; k < slotCount && k < m_samples.size(); ++k) {
            const Sample& s = m_samples[k];
            std::size_t declared = s.lengthWords ? std::size_t(*s.lengthWords) * 2 : s.data.size() / 2 * 2;
            for (std::size_t i = 0; i < declared; ++i)
                out.push_back(static_cast<std::uint8_t>(i < s.data.size() ? s.data[i] : 0));
        }
        out.insert(out.end(), m_trailer.begin(), m_trailer.end());
        return out;
    }

    bool WriteTo(const std::string& path) const
    {
        std::vector<std::uint8_t> bytes = Bytes();
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(f);
    }

    unsigned PatternCount() const
    {
        if (m_patternCount)
            return *m_patternCount;
        unsigned count = 0;
        for (unsigned i = 0; i < modformat::kOrderListBytes && i < m_orders.size(); ++i) {
            if (m_orders[i] < modformat::kEndMarker)
                count = std::max(count, m_orders[i] + 1u);
        }
        return count;
    }

private:
    void Grow(unsigned pattern)
    {
        while (m_patterns.size() <= pattern)
            m_patterns.emplace_back(kRows * m_channels);
    }
    static void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
    static void PutWord(std::vector<std::uint8_t>& out, std::uint16_t w)
    {
        out.push_back(static_cast<std::uint8_t>(w >> 8));
        out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }

    unsigned m_channels;
    std::string m_signature;
    std::string m_title;
    std::vector<Sample> m_samples;
    std::vector<std::vector<Cell>> m_patterns;
    std::vector<std::uint8_t> m_orders{0};
    std::optional<std::uint8_t> m_songLength;
    std::optional<unsigned> m_patternCount;
    std::vector<std::uint8_t> m_trailer;
};

}  // namespace modbuild
