// Writes the fuzzer's seed corpus: small modules made with our module builders that between
// them use every effect, every channel count and signature, both layouts, odd sample headers,
// odd order lists, and truncations at the places where the loader changes what it reads. Each
// ends in a plan of the series that between them choose every format, option and check.
//
//   zorbu_fuzz_seeds DIR
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_plan.h"
#include "module_builder.h"
#include "s3m_builder.h"
#include "xm_builder.h"

using modbuild::Cell;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

namespace {

struct SeedWriter {
    std::string dir;
    int written = 0;
    bool ok = true;

    void Put(const std::string& name, std::vector<std::uint8_t> bytes)
    {
        const auto plan = fuzzplan::SeedPlan(static_cast<unsigned>(written));
        bytes.insert(bytes.end(), plan.begin(), plan.end());
        const std::string path = dir + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
        if (f != nullptr && std::fclose(f) != 0)
            ok = false;
        ++written;
    }
};

// Two samples, one looping and one not, and a few notes, so effects have something to act on.
ModuleBuilder Base(unsigned channels)
{
    ModuleBuilder m(channels);
    m.SetTitle("seed");
    m.AddSample(Sample::Square("loop", 256, 16).Loop(64, 128));
    m.AddSample(Sample::Ramp("shot", 200));
    for (unsigned c = 0; c < channels; ++c)
        m.SetCell(0, 0, c, Note(static_cast<std::uint16_t>(214 + 107 * (c % 4)), static_cast<std::uint8_t>(1 + c % 2)));
    m.SetCell(0, 32, 0, Note(856, 2));
    m.SetOrders({0});
    return m;
}

void EffectSeeds(SeedWriter& out)
{
    // Each main effect with a small, a large and a zero parameter (zero recalls the last one).
    const std::uint8_t params[] = {0x00, 0x13, 0xF1, 0xFF};
    for (std::uint8_t effect = 0; effect < 16; ++effect) {
        for (std::uint8_t param : params) {
            ModuleBuilder m = Base(4);
            m.SetCell(0, 0, 1, Note(428, 1, effect, param));
            m.SetCell(0, 1, 1, Fx(effect, param));
            m.SetCell(0, 2, 2, Note(113, 2, effect, param));
            m.SetCell(0, 3, 2, Fx(effect, 0));
            char name[32];
            std::snprintf(name, sizeof name, "fx-%X-%02X.mod", effect, param);
            out.Put(name, m.Bytes());
        }
    }
    // Every extended effect, with 0, 1 and 15 as its value.
    for (std::uint8_t x = 0; x < 16; ++x) {
        for (std::uint8_t y : {0, 1, 15}) {
            ModuleBuilder m = Base(4);
            const auto param = static_cast<std::uint8_t>(x << 4 | y);
            m.SetCell(0, 0, 0, Note(428, 1, 0xE, param));
            m.SetCell(0, 4, 0, Fx(0xE, param));
            char name[32];
            std::snprintf(name, sizeof name, "fx-E%X%X.mod", x, y);
            out.Put(name, m.Bytes());
        }
    }
    // Slides that run for a long time: the period walks toward its limits on a looping song.
    ModuleBuilder m = Base(4);
    for (unsigned r = 0; r < 64; ++r) {
        m.SetCell(0, r, 0, Fx(0x2, 0xFF));
        m.SetCell(0, r, 1, Fx(0x1, 0xFF));
        m.SetCell(0, r, 2, Fx(0xA, r & 1 ? 0xF0 : 0x0F));
        m.SetCell(0, r, 3, Fx(0x4, 0xFF));
    }
    m.SetCell(0, 0, 0, Note(856, 1, 0xF, 1));
    out.Put("slides.mod", m.Bytes());
}

void ChannelSeeds(SeedWriter& out)
{
    for (unsigned channels = 1; channels <= 16; ++channels)
        out.Put("channels-" + std::to_string(channels) + ".mod", Base(channels).Bytes());
    // Signatures the loader knows under other names, and near misses that fall back to the
    // 15-sample reading of a 31-sample file.
    const char* sigs[] = {"FLT4", "FLT8", "M!K!", "OKTA", "0CHN", "FLT0", "32CH", "17CH", "10CH", "16CH", "9CHN"};
    for (const char* sig : sigs) {
        ModuleBuilder m = Base(4);
        m.SetSignature(sig);
        out.Put(std::string("signature-") + sig + ".mod", m.Bytes());
    }
    ModuleBuilder f = ModuleBuilder::FifteenSample();
    f.AddSample(Sample::Square("old", 128, 8).Loop(0, 128));
    f.SetCell(0, 0, 0, Note(428, 1));
    f.SetCell(0, 8, 1, Note(320, 1, 0xC, 20));
    f.SetOrders({0, 1, 0});
    f.SetCell(1, 10, 3, Fx(0xB, 0));
    out.Put("fifteen-sample.mod", f.Bytes());
}

void HeaderSeeds(SeedWriter& out)
{
    struct Odd {
        const char* name;
        std::uint16_t length, loopStart, loopLength;
    };
    // Raw header words: empty, 1-word, loops past the end, loops of exactly 4 points, the maximum.
    const Odd odd[] = {
        {"len0", 0, 0, 0},        {"len1", 1, 0, 1},          {"len2", 2, 0, 2},
        {"loop-past", 100, 40, 70}, {"loop4", 100, 0, 2},     {"loop-huge", 100, 0xFFFF, 0xFFFF},
        {"start-past", 100, 200, 10}, {"max", 0xFFFF, 0, 0xFFFF},
    };
    for (const Odd& o : odd) {
        ModuleBuilder m = Base(4);
        Sample s = Sample::Ramp("odd", 64);
        s.lengthWords = o.length;
        s.loopStartWords = o.loopStart;
        s.loopLengthWords = o.loopLength;
        s.finetune = 0xFF;
        s.volume = 0xFF;
        const int k = m.AddSample(s);
        m.SetCell(0, 1, 0, Note(428, static_cast<std::uint8_t>(k)));
        m.SetCell(0, 2, 1, Note(113, static_cast<std::uint8_t>(k), 0x9, 0xFF));
        out.Put(std::string("header-") + o.name + ".mod", m.Bytes());
    }
    ModuleBuilder names = Base(4);
    names.SetTitle(std::string("\x01\xE9 ti\ttle  \xFF", 12));
    out.Put("names.mod", names.Bytes());
}

void OrderSeeds(SeedWriter& out)
{
    struct Orders {
        const char* name;
        std::vector<std::uint8_t> orders;
        int lengthByte;  // -1: the builder's own
    };
    const Orders cases[] = {
        {"all-end", {64, 200, 255}, -1},
        {"first-end", {255, 0, 1}, 3},
        {"length0", {0, 1, 0, 0}, 0},
        {"length128", {1, 0}, 128},
        {"length255", {0, 1}, 255},
        {"beyond-length", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, 4},
        {"max-pattern", {63, 0}, -1},
    };
    for (const Orders& o : cases) {
        ModuleBuilder m = Base(4);
        m.SetOrders(o.orders);
        if (o.lengthByte >= 0)
            m.SetSongLengthByte(static_cast<std::uint8_t>(o.lengthByte));
        out.Put(std::string("orders-") + o.name + ".mod", m.Bytes());
    }
    // 128 orders, none of them an end marker.
    ModuleBuilder full = Base(2);
    full.SetOrders(std::vector<std::uint8_t>(128, 0));
    full.SetCell(0, 0, 1, Fx(0xF, 31));
    full.SetCell(0, 1, 1, Fx(0xF, 32));
    out.Put("orders-128.mod", full.Bytes());
    // Flow: forward jumps, backward jumps, a jump to the last order, breaks on the last row.
    ModuleBuilder flow = Base(4);
    flow.SetOrders({0, 1, 2, 1, 0});
    flow.SetCell(0, 5, 3, Fx(0xB, 2));
    flow.SetCell(1, 63, 2, Fx(0xD, 0x63));
    flow.SetCell(2, 0, 0, Fx(0xB, 127));
    flow.SetCell(2, 0, 1, Fx(0xD, 0));
    flow.SetCell(1, 7, 3, Fx(0xB, 0));
    out.Put("flow.mod", flow.Bytes());
}

// A module cut short at every place where the loader's next read changes meaning.
void TruncationSeeds(SeedWriter& out)
{
    const std::vector<std::uint8_t> full = Base(4).Bytes();
    const std::size_t cuts[] = {0, 1, 19, 20, 49, 470, 471, 472, 599, 600, 601, 949, 950, 951, 952,
                                1079, 1080, 1081, 1083, 1084, 1085, 1084 + 512, 1084 + 1023, 1084 + 1024,
                                1084 + 1025, full.size() - 1};
    for (std::size_t cut : cuts) {
        if (cut > full.size())
            continue;
        out.Put("cut-" + std::to_string(cut) + ".mod",
                std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
    // Text that happens to make a 15-sample module: no signature, and its spaces (32) in the
    // order list ask for 33 patterns, which the text is long enough to reach into.
    std::string text;
    while (text.size() < 34000)
        text += "the quick brown fox jumps over the lazy dog\n";
    out.Put("text.mod", std::vector<std::uint8_t>(text.begin(), text.end()));
}

// XM files: every effect and volume-column command on notes of instruments with envelopes
// (sustain, loop), auto-vibrato, several samples of both widths and loop kinds; and the same
// file cut where the loader's steps change.
void XmSeeds(SeedWriter& out)
{
    xmbuild::XmBuilder xm(4);
    xm.SetOrders({0, 1, 0});
    xm.SetRestart(1);
    xm.SetRows(1, 16);
    xmbuild::Instrument lead = xmbuild::Instrument::Of(xmbuild::Sample::Square(256, 16));
    lead.volume = {{{0, 64}, {4, 40}, {10, 60}, {20, 0}}, true, true, true, 1, 1, 2};
    lead.pan = {{{0, 0}, {8, 64}}, true, false, true, 0, 0, 1};
    lead.vibratoDepth = 8;
    lead.vibratoRate = 40;
    lead.vibratoSweep = 10;
    lead.fadeout = 800;
    xmbuild::Sample wide;
    wide.sixteenBit = true;
    for (int i = 0; i < 300; ++i)
        wide.points.push_back(std::int16_t(i * 200 - 30000));
    wide.loopType = 2;
    wide.loopStart = 100;
    wide.loopLength = 150;
    wide.relativeNote = -5;
    wide.finetune = 77;
    lead.samples.push_back(wide);
    lead.noteMap.fill(1);
    lead.noteMap[48] = 0;
    xm.AddInstrument(lead);
    xm.AddInstrument(xmbuild::Instrument::Of(xmbuild::Sample::OneShot(120)));
    std::uint32_t row = 0;
    for (std::uint8_t effect = 0; effect <= 33; ++effect) {
        for (std::uint8_t param : {std::uint8_t(0x00), std::uint8_t(0x13), std::uint8_t(0xF1)}) {
            const std::uint8_t note = std::uint8_t(1 + (row * 7) % 96);
            xm.SetCell(row / 64, row % 64, row % 4, {note, std::uint8_t(1 + row % 2), 0, effect, param});
            ++row;
        }
    }
    for (std::uint8_t command = 0x1; command <= 0xF; ++command) {
        for (std::uint8_t value : {std::uint8_t(0), std::uint8_t(5)})
            xm.SetCell(1, (command * 2 + value) % 16, 3, {0, 0, std::uint8_t(command << 4 | value), 0xE, 0x60});
    }
    xm.SetCell(0, 40, 0, {xmbuild::kKeyOff, 0, 0, 0x14, 3});
    xm.SetCell(0, 41, 1, {0, 0, 0, 0xE, 0xD3});
    const std::vector<std::uint8_t> bytes = xm.Bytes();
    out.Put("effects.xm", bytes);
    xmbuild::XmBuilder amiga = xm;
    amiga.SetLinear(false);
    out.Put("amiga.xm", amiga.Bytes());
    for (std::size_t cut : {std::size_t(60), std::size_t(336), std::size_t(400), bytes.size() / 2, bytes.size() - 1})
        out.Put("cut-" + std::to_string(cut) + ".xm",
                std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
}

// S3M songs: every effect letter with a small and a large parameter over a looped and a one-shot
// sample, channels that share a voice, an AdLib channel, 16-bit and signed samples, flags, and
// cuts through the header, the parapointers and the packed patterns.
void S3mSeeds(SeedWriter& out)
{
    using modbuild::S3mBuilder;
    using modbuild::S3mFx;
    using modbuild::S3mNote;
    using modbuild::S3mSample;
    auto base = [] {
        S3mBuilder m(4);
        S3mSample loop = S3mSample::Constant(300, 60);
        for (std::size_t i = 0; i < loop.points.size(); ++i)
            loop.points[i] = std::int16_t((i % 20 < 10 ? 80 : -80) * 256);
        loop.loop = true;
        loop.loopBegin = 40;
        loop.loopEnd = 300;
        m.AddSample(loop);
        m.AddSample(S3mSample::Constant(200, -50, 40));
        m.SetCell(0, 0, 0, S3mNote(4, 0, 1));
        m.SetCell(0, 0, 1, S3mNote(5, 4, 2, 32));
        m.SetCell(0, 16, 2, S3mNote(3, 7, 1));
        m.SetOrders({0});
        return m;
    };
    for (char letter = 'A'; letter <= 'V'; ++letter) {
        for (const std::uint8_t param : {std::uint8_t(0x13), std::uint8_t(0xF2), std::uint8_t(0x00)}) {
            S3mBuilder m = base();
            m.SetCell(0, 1, 0, S3mFx(letter, param));
            m.SetCell(0, 2, 1, S3mNote(4, 2, 1, std::nullopt, letter, param));
            m.SetCell(0, 3, 0, S3mFx(letter, 0));
            out.Put(std::string("s3m-") + letter + "-" + std::to_string(param) + ".s3m", m.Bytes());
        }
    }
    S3mBuilder shared = base();
    shared.SetChannel(2, 0);  // L1 again: channels 1 and 3 share a voice
    shared.SetOrders({0, 254, 0, 255});
    out.Put("s3m-shared-voice.s3m", shared.Bytes());
    S3mBuilder adlib = base();
    adlib.SetChannel(3, 16);
    adlib.AddSample(S3mSample::Adlib({0x01, 0x01, 0x10, 0x00, 0xF0, 0xF0, 0x77, 0x77, 0x00, 0x00, 0x08, 0x00}));
    adlib.SetCell(0, 0, 3, S3mNote(4, 0, 3));
    adlib.SetCell(0, 8, 3, S3mNote(5, 0, 3, 20, 'G', 4));
    out.Put("s3m-adlib.s3m", adlib.Bytes());
    S3mBuilder wide = base();
    S3mSample sixteen = S3mSample::Constant(500, 30);
    sixteen.sixteenBit = true;
    wide.AddSample(sixteen);
    wide.sampleFormat = 1;  // signed
    wide.flags = 64 | 16;   // fast volume slides, Amiga limits
    wide.SetCell(0, 4, 3, S3mNote(6, 11, 3, 64, 'Q', 0x83));
    out.Put("s3m-16bit-flags.s3m", wide.Bytes());
    const std::vector<std::uint8_t> full = base().Bytes();
    for (const std::size_t cut : {std::size_t(16), std::size_t(48), std::size_t(96), std::size_t(100),
                                  std::size_t(128), full.size() / 2, full.size() - 1}) {
        if (cut < full.size())
            out.Put("s3m-cut-" + std::to_string(cut) + ".s3m",
                    std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    SeedWriter out{argv[1]};
    EffectSeeds(out);
    ChannelSeeds(out);
    HeaderSeeds(out);
    OrderSeeds(out);
    TruncationSeeds(out);
    XmSeeds(out);
    S3mSeeds(out);
    std::printf("%d seeds written to %s\n", out.written, argv[1]);
    return out.ok ? 0 : 1;
}
