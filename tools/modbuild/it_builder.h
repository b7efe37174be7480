// Builds Impulse Tracker modules in memory, for tests, fuzz seeds and benchmarks.
//
//   itbuild::Module m;                          // sample mode, linear slides
//   int s = m.AddSample(itbuild::Sample::Square(64, 16));
//   m.SetCell(0, 0, 0, {.note = 60, .instrument = s});   // pattern 0, row 0, channel 0: C-5
//   m.orders = {0};
//   std::vector<std::uint8_t> bytes = m.Bytes();
//
// Notes are the file's own numbers (0..119 = C-0..B-9, 254 cut, 255 off); volume 255 = none.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format/it/it_format.h"

namespace itbuild {

inline constexpr std::uint8_t kNoVolume = 255;
inline constexpr std::uint8_t kNoNote = 253;  // in the builder only: the cell leaves the note out

struct Cell {
    std::uint8_t note = kNoNote;
    std::uint8_t instrument = 0;
    std::uint8_t volume = kNoVolume;
    std::uint8_t effect = 0;  // 1..26 = A..Z
    std::uint8_t param = 0;
};

inline constexpr std::uint8_t Fx(char letter)
{
    return std::uint8_t(letter - 'A' + 1);
}

struct Sample {
    std::vector<std::int16_t> points;  // 8-bit samples keep -128..127
    bool sixteenBit = false;
    bool compressed = false;
    bool doubleDelta = false;  // 2.15's packing
    std::uint8_t volume = 64;
    std::uint8_t globalVolume = 64;
    std::int16_t pan = -1;  // 0..64, or -1 for none
    std::uint32_t c5Speed = 8363;
    bool loop = false, pingPong = false;
    std::uint32_t loopStart = 0, loopEnd = 0;
    bool sustain = false, sustainPingPong = false;
    std::uint32_t sustainStart = 0, sustainEnd = 0;
    std::uint8_t vibratoSpeed = 0, vibratoDepth = 0, vibratoRate = 0, vibratoType = 0;

    static Sample Square(std::uint32_t length, std::uint32_t period, std::int16_t amp = 100)
    {
        Sample s;
        for (std::uint32_t i = 0; i < length; ++i)
            s.points.push_back(std::int16_t((i % period) < period / 2 ? amp : -amp));
        return s;
    }
    // A looped square: plays for ever.
    static Sample Looped(std::uint32_t length = 64, std::uint32_t period = 16)
    {
        Sample s = Square(length, period);
        s.loop = true;
        s.loopEnd = length;
        return s;
    }
};

struct Envelope {
    bool on = false, loop = false, sustain = false, filter = false;
    std::uint8_t loopStart = 0, loopEnd = 0, sustainStart = 0, sustainEnd = 0;
    std::vector<std::pair<std::uint16_t, std::int8_t>> nodes;  // (tick, value)
};

struct Instrument {
    std::uint8_t nna = 0, dct = 0, dca = 0;
    std::uint16_t fadeout = 0;
    std::int8_t pitchPanSeparation = 0;
    std::uint8_t pitchPanCenter = 60;
    std::uint8_t globalVolume = 128;
    std::int16_t pan = -1;  // 0..64, or -1 for none
    std::uint8_t randomVolume = 0, randomPan = 0;
    std::int16_t cutoff = -1, resonance = -1;  // 0..127, or -1 for none
    std::array<std::uint8_t, 120> noteSample{};  // 1-based sample per note
    std::array<std::uint8_t, 120> noteMap{};     // note played, file numbering
    Envelope volume, panning, pitch;

    // Every note plays `sample` as itself.
    static Instrument Of(std::uint8_t sample)
    {
        Instrument ins;
        for (std::uint8_t n = 0; n < 120; ++n) {
            ins.noteSample[n] = sample;
            ins.noteMap[n] = n;
        }
        return ins;
    }
};

// Impulse Tracker's compression, written by the rules the decompressor reads: each point's
// delta (or delta of deltas) at the narrowest width that holds it, with width changes between.
class Packer {
public:
    explicit Packer(bool sixteen) : m_sixteen(sixteen), m_full(sixteen ? 17 : 9), m_width(m_full) {}

    void Put(std::int32_t value)
    {
        const std::uint32_t need = Narrowest(value);
        if (need > m_width || m_width - need >= 2)
            Change(need);
        Bits(std::uint32_t(value) & ((1u << m_width) - 1) & (m_width == m_full ? PointMask() : ~0u), m_width);
    }
    std::vector<std::uint8_t> Bytes() const { return m_bytes; }

private:
    std::uint32_t PointMask() const { return m_sixteen ? 0xFFFF : 0xFF; }
    std::uint32_t PointBits() const { return m_sixteen ? 16 : 8; }
    bool Fits(std::int32_t v, std::uint32_t w) const
    {
        if (w == m_full)
            return true;
        const std::int32_t lo = -(1 << (w - 1)), hi = (1 << (w - 1)) - 1;
        if (v < lo || v > hi)
            return false;
        const std::uint32_t u = std::uint32_t(v) & ((1u << w) - 1);
        if (w < 7)
            return u != 1u << (w - 1);
        const std::uint32_t border = (PointMask() >> (m_full - w)) - (m_sixteen ? 8 : 4);
        return !(u > border && u <= border + (m_sixteen ? 16 : 8));
    }
    std::uint32_t Narrowest(std::int32_t v) const
    {
        for (std::uint32_t w = 1; w < m_full; ++w) {
            if (Fits(v, w))
                return w;
        }
        return m_full;
    }
    void Change(std::uint32_t to)
    {
        const std::uint32_t coded = to < m_width ? to : to - 1;  // the decoder adds one past its own
        if (m_width < 7) {
            Bits(1u << (m_width - 1), m_width);
            Bits(coded - 1, m_sixteen ? 4 : 3);
        } else if (m_width < m_full) {
            const std::uint32_t border = (PointMask() >> (m_full - m_width)) - (m_sixteen ? 8 : 4);
            Bits(border + coded, m_width);
        } else {
            Bits((1u << PointBits()) | (to - 1), m_width);
        }
        m_width = to;
    }
    void Bits(std::uint32_t value, std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i, ++m_bit) {
            if ((m_bit & 7) == 0)
                m_bytes.push_back(0);
            m_bytes.back() |= std::uint8_t((value >> i & 1) << (m_bit & 7));
        }
    }

    bool m_sixteen;
    std::uint32_t m_full;
    std::uint32_t m_width;
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_bit = 0;
};

// Points in compressed blocks: each block's byte count, then its bits.
inline std::vector<std::uint8_t> Compress(const std::vector<std::int16_t>& points, bool sixteen, bool doubleDelta)
{
    std::vector<std::uint8_t> out;
    const std::size_t perBlock = sixteen ? itformat::kCompressedBlockBytes / 2 : itformat::kCompressedBlockBytes;
    const std::int32_t mask = sixteen ? 0xFFFF : 0xFF;
    const std::int32_t half = sixteen ? 0x8000 : 0x80;
    auto wrap = [&](std::int32_t v) { return ((v & mask) ^ half) - half; };
    for (std::size_t start = 0; start < points.size(); start += perBlock) {
        Packer packer(sixteen);
        std::int32_t last = 0, lastDelta = 0;
        for (std::size_t i = start; i < std::min(points.size(), start + perBlock); ++i) {
            const std::int32_t delta = wrap(points[i] - last);
            last = points[i];
            packer.Put(doubleDelta ? wrap(delta - lastDelta) : delta);
            lastDelta = delta;
        }
        const std::vector<std::uint8_t> bytes = packer.Bytes();
        out.push_back(std::uint8_t(bytes.size()));
        out.push_back(std::uint8_t(bytes.size() >> 8));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

struct Pattern {
    std::uint16_t rows = 64;
    std::vector<std::array<Cell, 64>> cells = std::vector<std::array<Cell, 64>>(64);
};

class Module {
public:
    std::string title = "test";
    std::uint16_t cwt = 0x0214, cmwt = 0x0214;
    std::uint16_t flags = itformat::kFlagStereo | itformat::kFlagLinearSlides;
    std::uint8_t globalVolume = 128, mixVolume = 48, speed = 6, tempo = 125, separation = 128;
    std::array<std::uint8_t, 64> channelPan = Filled(32);
    std::array<std::uint8_t, 64> channelVolume = Filled(64);
    std::vector<std::uint8_t> orders;
    std::string message;
    std::vector<Sample> samples;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;

    int AddSample(Sample s)
    {
        samples.push_back(std::move(s));
        return int(samples.size());
    }
    int AddInstrument(Instrument i)
    {
        instruments.push_back(std::move(i));
        flags |= itformat::kFlagInstruments;
        cmwt = std::max<std::uint16_t>(cmwt, 0x0200);
        return int(instruments.size());
    }
    Pattern& PatternAt(std::size_t index)
    {
        if (patterns.size() <= index)
            patterns.resize(index + 1);
        return patterns[index];
    }
    void SetRows(std::size_t pattern, std::uint16_t rows)
    {
        PatternAt(pattern).rows = rows;
        PatternAt(pattern).cells.resize(rows);
    }
    void SetCell(std::size_t pattern, std::uint32_t row, std::uint32_t channel, Cell cell)
    {
        PatternAt(pattern).cells.at(row)[channel] = cell;
    }

    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> out(itformat::kHeaderSize, 0);
        std::memcpy(out.data(), itformat::kSignature, 4);
        std::memcpy(out.data() + itformat::kTitleOffset, title.data(), std::min<std::size_t>(title.size(), 25));
        std::vector<std::uint8_t> orderList = orders;
        orderList.push_back(255);  // the end of the list
        const std::uint16_t counts[8] = {std::uint16_t(orderList.size()), std::uint16_t(instruments.size()),
                                         std::uint16_t(samples.size()), std::uint16_t(patterns.size()), cwt, cmwt,
                                         flags, std::uint16_t(message.empty() ? 0 : itformat::kSpecialMessage)};
        for (int i = 0; i < 8; ++i)
            Put16(out, itformat::kCountsOffset + 2 * i, counts[i]);
        const std::uint8_t globals[6] = {globalVolume, mixVolume, speed, tempo, separation, 0};
        std::memcpy(out.data() + itformat::kGlobalsOffset, globals, 6);
        std::memcpy(out.data() + itformat::kChannelPanOffset, channelPan.data(), 64);
        std::memcpy(out.data() + itformat::kChannelVolumeOffset, channelVolume.data(), 64);
        out.insert(out.end(), orderList.begin(), orderList.end());
        const std::size_t pointers = out.size();
        out.resize(out.size() + 4 * (instruments.size() + samples.size() + patterns.size()));
        std::size_t slot = pointers;
        if (!message.empty()) {
            Put16(out, itformat::kMessageLengthOffset, std::uint16_t(message.size() + 1));
            Put32(out, itformat::kMessageOffsetOffset, std::uint32_t(out.size()));
            for (char c : message)
                out.push_back(c == '\n' ? '\r' : std::uint8_t(c));
            out.push_back(0);
        }
        for (const Instrument& ins : instruments) {
            Put32(out, slot, std::uint32_t(out.size()));
            slot += 4;
            WriteInstrument(out, ins);
        }
        std::vector<std::size_t> dataPointers;
        for (const Sample& s : samples) {
            Put32(out, slot, std::uint32_t(out.size()));
            slot += 4;
            dataPointers.push_back(WriteSampleHeader(out, s));
        }
        for (const Pattern& p : patterns) {
            Put32(out, slot, std::uint32_t(out.size()));
            slot += 4;
            WritePattern(out, p);
        }
        for (std::size_t i = 0; i < samples.size(); ++i) {
            Put32(out, dataPointers[i], std::uint32_t(out.size()));
            const Sample& s = samples[i];
            if (s.compressed) {
                const std::vector<std::uint8_t> packed = Compress(s.points, s.sixteenBit, s.doubleDelta);
                out.insert(out.end(), packed.begin(), packed.end());
            } else {
                for (std::int16_t p : s.points) {
                    out.push_back(std::uint8_t(p));
                    if (s.sixteenBit)
                        out.push_back(std::uint8_t(std::uint16_t(p) >> 8));
                }
            }
        }
        return out;
    }

private:
    static std::array<std::uint8_t, 64> Filled(std::uint8_t v)
    {
        std::array<std::uint8_t, 64> a;
        a.fill(v);
        return a;
    }
    static void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v)
    {
        out[at] = std::uint8_t(v);
        out[at + 1] = std::uint8_t(v >> 8);
    }
    static void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    }
    static void WriteEnvelope(std::vector<std::uint8_t>& out, std::size_t at, const Envelope& e)
    {
        out[at] = std::uint8_t((e.on ? itformat::kEnvelopeOn : 0) | (e.loop ? itformat::kEnvelopeLoop : 0) |
                               (e.sustain ? itformat::kEnvelopeSustain : 0) |
                               (e.filter ? itformat::kEnvelopeFilter : 0));
        out[at + 1] = std::uint8_t(e.nodes.size());
        out[at + 2] = e.loopStart;
        out[at + 3] = e.loopEnd;
        out[at + 4] = e.sustainStart;
        out[at + 5] = e.sustainEnd;
        for (std::size_t i = 0; i < e.nodes.size() && i < 25; ++i) {
            out[at + 6 + 3 * i] = std::uint8_t(e.nodes[i].second);
            Put16(out, at + 7 + 3 * i, e.nodes[i].first);
        }
    }
    static void WriteInstrument(std::vector<std::uint8_t>& out, const Instrument& ins)
    {
        const std::size_t at = out.size();
        out.resize(at + itformat::kNewInstrumentSize, 0);
        std::memcpy(out.data() + at, itformat::kInstrumentSignature, 4);
        out[at + 0x11] = ins.nna;
        out[at + 0x12] = ins.dct;
        out[at + 0x13] = ins.dca;
        Put16(out, at + 0x14, ins.fadeout);
        out[at + 0x16] = std::uint8_t(ins.pitchPanSeparation);
        out[at + 0x17] = ins.pitchPanCenter;
        out[at + 0x18] = ins.globalVolume;
        out[at + 0x19] = ins.pan < 0 ? itformat::kPanUsed : std::uint8_t(ins.pan);
        out[at + 0x1A] = ins.randomVolume;
        out[at + 0x1B] = ins.randomPan;
        out[at + 0x3A] = ins.cutoff < 0 ? 0 : std::uint8_t(0x80 | ins.cutoff);
        out[at + 0x3B] = ins.resonance < 0 ? 0 : std::uint8_t(0x80 | ins.resonance);
        for (std::size_t n = 0; n < 120; ++n) {
            out[at + itformat::kKeyboardOffset + 2 * n] = ins.noteMap[n];
            out[at + itformat::kKeyboardOffset + 2 * n + 1] = ins.noteSample[n];
        }
        WriteEnvelope(out, at + itformat::kEnvelopeOffsets[0], ins.volume);
        WriteEnvelope(out, at + itformat::kEnvelopeOffsets[1], ins.panning);
        WriteEnvelope(out, at + itformat::kEnvelopeOffsets[2], ins.pitch);
    }
    // Returns where the data pointer goes, written once the data's place is known.
    static std::size_t WriteSampleHeader(std::vector<std::uint8_t>& out, const Sample& s)
    {
        const std::size_t at = out.size();
        out.resize(at + itformat::kSampleHeaderSize, 0);
        std::memcpy(out.data() + at, itformat::kSampleSignature, 4);
        out[at + 0x11] = s.globalVolume;
        out[at + 0x12] = std::uint8_t((s.points.empty() ? 0 : itformat::kSampleHasData) |
                                      (s.sixteenBit ? itformat::kSample16Bit : 0) |
                                      (s.compressed ? itformat::kSampleCompressed : 0) |
                                      (s.loop ? itformat::kSampleLoop : 0) |
                                      (s.sustain ? itformat::kSampleSustainLoop : 0) |
                                      (s.pingPong ? itformat::kSamplePingPongLoop : 0) |
                                      (s.sustainPingPong ? itformat::kSamplePingPongSustain : 0));
        out[at + 0x13] = s.volume;
        out[at + 0x2E] = std::uint8_t(itformat::kConvertSigned | (s.doubleDelta ? itformat::kConvertDelta : 0));
        out[at + 0x2F] = s.pan < 0 ? 0 : std::uint8_t(itformat::kPanUsed | s.pan);
        const std::uint32_t words[6] = {std::uint32_t(s.points.size()), s.loopStart, s.loopEnd,
                                        s.c5Speed, s.sustainStart, s.sustainEnd};
        for (int i = 0; i < 6; ++i)
            Put32(out, at + 0x30 + 4 * std::size_t(i), words[i]);
        out[at + 0x4C] = s.vibratoSpeed;
        out[at + 0x4D] = s.vibratoDepth;
        out[at + 0x4E] = s.vibratoRate;
        out[at + 0x4F] = s.vibratoType;
        return at + 0x48;
    }
    // Every cell with a mask of its own: plain, not the shortest packing.
    static void WritePattern(std::vector<std::uint8_t>& out, const Pattern& p)
    {
        std::vector<std::uint8_t> packed;
        for (std::uint32_t row = 0; row < p.rows; ++row) {
            for (std::uint32_t c = 0; c < 64; ++c) {
                const Cell& cell = p.cells[row][c];
                const std::uint8_t mask = std::uint8_t((cell.note != kNoNote ? itformat::kMaskNote : 0) |
                                                       (cell.instrument ? itformat::kMaskInstrument : 0) |
                                                       (cell.volume != kNoVolume ? itformat::kMaskVolume : 0) |
                                                       (cell.effect ? itformat::kMaskEffect : 0));
                if (!mask)
                    continue;
                packed.push_back(std::uint8_t((c + 1) | 0x80));
                packed.push_back(mask);
                if (mask & itformat::kMaskNote)
                    packed.push_back(cell.note);
                if (mask & itformat::kMaskInstrument)
                    packed.push_back(cell.instrument);
                if (mask & itformat::kMaskVolume)
                    packed.push_back(cell.volume);
                if (mask & itformat::kMaskEffect) {
                    packed.push_back(cell.effect);
                    packed.push_back(cell.param);
                }
            }
            packed.push_back(0);
        }
        const std::size_t at = out.size();
        out.resize(at + itformat::kPatternHeaderSize, 0);
        Put16(out, at, std::uint16_t(packed.size()));
        Put16(out, at + 2, p.rows);
        out.insert(out.end(), packed.begin(), packed.end());
    }
};

}  // namespace itbuild
