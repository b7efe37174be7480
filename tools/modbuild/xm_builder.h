// Builds XM files in memory, for tests, fuzz seeds and benchmarks.
//
//   xmbuild::XmBuilder xm(4);                          // 4 channels, linear frequencies
//   int lead = xm.AddInstrument(xmbuild::Instrument::Of(xmbuild::Sample::Square(64, 16)));
//   xm.SetCell(0, 0, 0, {xmbuild::Note("C-4"), lead}); // pattern 0, row 0, channel 0
//   xm.SetOrders({0});
//   std::vector<std::uint8_t> bytes = xm.Bytes();
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "xm/xm_format.h"

namespace xmbuild {

// A cell as the file stores it: note 1..96 (97 key-off), instrument 1-based, the volume
// column's byte, the effect number and its parameter.
struct Cell {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0;
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
};

inline constexpr std::uint8_t kKeyOff = xmformat::kFileKeyOff;

// "C-4" -> 49: the file's note numbers start at C-0 = 1.
inline std::uint8_t Note(const char* name)
{
    static const char* kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(name, kNames[i], 2) == 0)
            return std::uint8_t((name[2] - '0') * 12 + i + 1);
    }
    return 0;
}

inline Cell Fx(std::uint8_t effect, std::uint8_t param)
{
    return Cell{0, 0, 0, effect, param};
}

struct Sample {
    std::string name;
    std::vector<std::int16_t> points; // 8-bit samples keep -128..127
    bool sixteenBit = false;
    std::uint8_t loopType = 0; // 0 none, 1 forward, 2 ping-pong
    std::uint32_t loopStart = 0; // points
    std::uint32_t loopLength = 0; // points
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;
    std::uint8_t pan = 128;
    std::int8_t relativeNote = 0;
    std::uint32_t declaredBytes = 0; // nonzero: the length field says this instead

    // A square wave of `length` 8-bit points, `period` points a cycle, looped whole.
    static Sample Square(std::uint32_t length, std::uint32_t period, std::int16_t amplitude = 100)
    {
        Sample s;
        for (std::uint32_t i = 0; i < length; ++i)
            s.points.push_back((i % period) < period / 2 ? amplitude : std::int16_t(-amplitude));
        s.loopType = 1;
        s.loopLength = length;
        return s;
    }
    // One pass of `length` points, no loop.
    static Sample OneShot(std::uint32_t length, std::int16_t level = 50)
    {
        Sample s;
        s.points.assign(length, level);
        return s;
    }
};

struct Envelope {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> points; // (tick, value 0..64)
    bool on = false;
    bool sustainOn = false;
    bool loopOn = false;
    std::uint8_t sustain = 0;
    std::uint8_t loopStart = 0;
    std::uint8_t loopEnd = 0;
};

struct Instrument {
    std::string name;
    std::vector<Sample> samples;
    std::array<std::uint8_t, 96> noteMap{}; // the instrument's sample (0-based) for each note
    Envelope volume;
    Envelope pan;
    std::uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    std::uint16_t fadeout = 0;
    std::uint32_t headerSize = xmformat::kInstrumentFullHeader; // as written

    static Instrument Of(Sample sample)
    {
        Instrument i;
        i.samples.push_back(std::move(sample));
        return i;
    }
};

class XmBuilder {
public:
    explicit XmBuilder(std::uint16_t channels)
        : m_channels(channels)
    { }

    void SetTitle(std::string title) { m_title = std::move(title); }
    void SetLinear(bool linear) { m_linear = linear; }
    void SetSpeed(std::uint16_t speed) { m_speed = speed; }
    void SetTempo(std::uint16_t tempo) { m_tempo = tempo; }
    void SetOrders(std::vector<std::uint8_t> orders) { m_orders = std::move(orders); }
    void SetRestart(std::uint16_t restart) { m_restart = restart; }
    void SetVersion(std::uint16_t version) { m_version = version; }

    // Patterns come into being as cells are set in them, 64 rows unless given.
    void SetRows(std::uint32_t pattern, std::uint16_t rows)
    {
        Grow(pattern);
        m_patterns[pattern].rows = rows;
        m_patterns[pattern].cells.resize(std::size_t(rows) * m_channels);
    }
    void SetCell(std::uint32_t pattern, std::uint32_t row, std::uint32_t channel, Cell cell)
    {
        Grow(pattern);
        m_patterns[pattern].cells[std::size_t(row) * m_channels + channel] = cell;
    }
    // Returns the instrument's 1-based number.
    std::uint8_t AddInstrument(Instrument instrument)
    {
        m_instruments.push_back(std::move(instrument));
        return std::uint8_t(m_instruments.size());
    }

    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> out;
        Text(out, xmformat::kSignature, xmformat::kSignatureLength);
        Text(out, m_title, xmformat::kTitleLength);
        out.push_back(xmformat::kMarker);
        Text(out, "modbuild", xmformat::kTrackerLength);
        U16(out, m_version);
        U32(out, 20 + 256);
        U16(out, std::uint16_t(m_orders.size()));
        U16(out, m_restart);
        U16(out, m_channels);
        U16(out, std::uint16_t(m_patterns.size()));
        U16(out, std::uint16_t(m_instruments.size()));
        U16(out, m_linear ? xmformat::kFlagLinearFrequencies : 0);
        U16(out, m_speed);
        U16(out, m_tempo);
        for (std::size_t i = 0; i < 256; ++i)
            out.push_back(i < m_orders.size() ? m_orders[i] : 0);
        if (m_version >= xmformat::kPatternsFirstVersion) {
            Patterns(out);
            for (const Instrument& ins : m_instruments) {
                InstrumentHeaders(out, ins);
                SampleData(out, ins);
            }
        } else {
            for (const Instrument& ins : m_instruments)
                InstrumentHeaders(out, ins);
            Patterns(out);
            for (const Instrument& ins : m_instruments)
                SampleData(out, ins);
        }
        return out;
    }

private:
    struct Pattern {
        std::uint16_t rows = 64;
        std::vector<Cell> cells;
    };

    void Grow(std::uint32_t pattern)
    {
        while (m_patterns.size() <= pattern) {
            Pattern p;
            p.cells.resize(std::size_t(p.rows) * m_channels);
            m_patterns.push_back(std::move(p));
        }
    }

    static void U16(std::vector<std::uint8_t>& out, std::uint16_t v)
    {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    }
    static void U32(std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        U16(out, std::uint16_t(v));
        U16(out, std::uint16_t(v >> 16));
    }
    static void Text(std::vector<std::uint8_t>& out, const std::string& text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            out.push_back(i < text.size() ? std::uint8_t(text[i]) : 0);
    }

    // Packed: a cell with every field written plain, an empty one as a single flag byte.
    void Patterns(std::vector<std::uint8_t>& out) const
    {
        for (const Pattern& p : m_patterns) {
            std::vector<std::uint8_t> packed;
            for (const Cell& c : p.cells) {
                if (c.note == 0 && c.instrument == 0 && c.volume == 0 && c.effect == 0 && c.param == 0) {
                    packed.push_back(xmformat::kPackedFlag);
                    continue;
                }
                packed.insert(packed.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
            }
            const bool wordRows = m_version >= xmformat::kWordRowsVersion;
            U32(out, wordRows ? 9 : 8);
            out.push_back(0);
            if (wordRows)
                U16(out, p.rows);
            else
                out.push_back(std::uint8_t(p.rows - 1));
            U16(out, std::uint16_t(packed.size()));
            out.insert(out.end(), packed.begin(), packed.end());
        }
    }

    static void EnvelopePoints(std::vector<std::uint8_t>& out, const Envelope& env)
    {
        for (std::size_t i = 0; i < xmformat::kEnvelopePoints; ++i) {
            U16(out, i < env.points.size() ? env.points[i].first : 0);
            U16(out, i < env.points.size() ? env.points[i].second : 0);
        }
    }

    static std::uint8_t Flags(const Envelope& env)
    {
        return std::uint8_t((env.on ? xmformat::kEnvelopeOn : 0) | (env.sustainOn ? xmformat::kEnvelopeSustain : 0)
            | (env.loopOn ? xmformat::kEnvelopeLoop : 0));
    }

    static void InstrumentHeaders(std::vector<std::uint8_t>& out, const Instrument& ins)
    {
        std::vector<std::uint8_t> h;
        U32(h, ins.headerSize);
        Text(h, ins.name, xmformat::kInstrumentNameLength);
        h.push_back(0);
        U16(h, std::uint16_t(ins.samples.size()));
        U32(h, xmformat::kSampleHeader);
        h.insert(h.end(), ins.noteMap.begin(), ins.noteMap.end());
        EnvelopePoints(h, ins.volume);
        EnvelopePoints(h, ins.pan);
        h.insert(h.end(),
            {std::uint8_t(ins.volume.points.size()), std::uint8_t(ins.pan.points.size()), ins.volume.sustain,
                ins.volume.loopStart, ins.volume.loopEnd, ins.pan.sustain, ins.pan.loopStart, ins.pan.loopEnd,
                Flags(ins.volume), Flags(ins.pan), ins.vibratoType, ins.vibratoSweep, ins.vibratoDepth,
                ins.vibratoRate});
        U16(h, ins.fadeout);
        h.resize(std::max<std::size_t>(ins.headerSize, xmformat::kInstrumentShortHeader), 0);
        out.insert(out.end(), h.begin(), h.begin() + ins.headerSize);
        for (const Sample& s : ins.samples) {
            const std::uint32_t width = s.sixteenBit ? 2 : 1;
            U32(out, s.declaredBytes != 0 ? s.declaredBytes : std::uint32_t(s.points.size()) * width);
            U32(out, s.loopStart * width);
            U32(out, s.loopLength * width);
            out.push_back(s.volume);
            out.push_back(std::uint8_t(s.finetune));
            out.push_back(std::uint8_t(s.loopType | (s.sixteenBit ? xmformat::kSample16Bit : 0)));
            out.push_back(s.pan);
            out.push_back(std::uint8_t(s.relativeNote));
            out.push_back(0);
            Text(out, s.name, xmformat::kSampleNameLength);
        }
    }

    // Delta-coded, as FastTracker 2 stores them.
    static void SampleData(std::vector<std::uint8_t>& out, const Instrument& ins)
    {
        for (const Sample& s : ins.samples) {
            std::int16_t last = 0;
            for (std::int16_t point : s.points) {
                const std::int16_t delta = std::int16_t(point - last);
                last = point;
                if (s.sixteenBit)
                    U16(out, std::uint16_t(delta));
                else
                    out.push_back(std::uint8_t(delta));
            }
        }
    }

    std::uint16_t m_channels;
    std::string m_title;
    bool m_linear = true;
    std::uint16_t m_speed = 6;
    std::uint16_t m_tempo = 125;
    std::uint16_t m_restart = 0;
    std::uint16_t m_version = xmformat::kNewestVersion;
    std::vector<std::uint8_t> m_orders{0};
    std::vector<Pattern> m_patterns;
    std::vector<Instrument> m_instruments;
};

}  // namespace xmbuild
