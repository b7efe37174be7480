// Scream Tracker's voices: each pattern channel plays on the voice its setting names, two that
// name one share it, AdLib channels play on the OPL2, and the trace shows the enabled channels.
#include <gtest/gtest.h>

#include "module_file.h"

#include "player/st3/st3_player.h"
#include "s3m_builder.h"
#include "trace_runner.h"

namespace {

using modbuild::S3mBuilder;
using modbuild::S3mFx;
using modbuild::S3mNote;
using modbuild::S3mSample;

constexpr std::uint8_t kL1 = 0, kR1 = 8, kA1 = 16;

TEST(S3mVoices, TracesTheEnabledChannelsInOrder)
{
    S3mBuilder m(0);
    m.SetChannel(2, kL1 + 1);
    m.SetChannel(5, kR1);
    m.SetChannel(7, 128 | kL1); // disabled: not traced, and its cells not played
    m.AddSample(S3mSample::Constant(100, 10));
    m.AddSample(S3mSample::Constant(100, 10));
    m.SetCell(0, 0, 2, S3mNote(4, 0, 1));
    m.SetCell(0, 0, 5, S3mNote(5, 0, 2));
    m.SetCell(0, 0, 7, S3mFx('A', 9));
    m.SetOrders({0});
    tracetest::Run run = tracetest::Start(m.Bytes());
    ASSERT_TRUE(run.player);
    ASSERT_EQ(run.player->TraceChannels(), 2u);
    const tracetest::Tick t = run.Step();
    EXPECT_EQ(t.place.speed, 6u);
    EXPECT_EQ(t.channels[0].hz, 8363u);
    EXPECT_EQ(t.channels[0].sample, 1u);
    EXPECT_EQ(t.channels[1].hz, 16726u); // C-5: 1712 x 16 >> 5 = 856, the period
    EXPECT_EQ(t.channels[1].sample, 2u);
    EXPECT_EQ(run.voices->voices[kL1 + 1].pan, 0x3 * 17 * 256 / 255);
    EXPECT_EQ(run.voices->voices[kR1].pan, 0xC * 17 * 256 / 255);
}

TEST(S3mVoices, TwoChannelsOnOneVoiceShareIt)
{
    S3mBuilder m(0);
    m.speed = 2;
    m.SetChannel(0, kR1);
    m.SetChannel(1, kR1); // as files mapping channels 17-32 onto R1-R8 again do
    m.AddSample(S3mSample::Constant(100, 10));
    m.AddSample(S3mSample::Constant(100, 10));
    m.SetCell(0, 0, 0, S3mNote(4, 0, 1, 20));
    m.SetCell(0, 1, 1, S3mNote(5, 0, 2, 40));
    // The first channel's slide is heard on the voice; its period, unchanged, is not written.
    m.SetCell(0, 2, 0, S3mFx('D', 0x01));
    m.SetOrders({0});
    tracetest::Run run = tracetest::Start(m.Bytes());
    const std::vector<tracetest::Tick> ticks = run.Ticks(6);
    ASSERT_EQ(ticks.size(), 6u);
    struct Column {
        std::uint32_t hz, vol, sample;
        bool operator==(const Column&) const = default;
    };
    auto column = [](const tracker::TraceChannel& c) { return Column{c.hz, c.volume, c.sample}; };
    for (const tracetest::Tick& t : ticks)
        EXPECT_TRUE(column(t.channels[0]) == column(t.channels[1]));
    EXPECT_TRUE((column(ticks[0].channels[0]) == Column{8363, 320, 1}));
    EXPECT_TRUE((column(ticks[2].channels[0]) == Column{16726, 640, 2}));
    EXPECT_TRUE((column(ticks[5].channels[0]) == Column{16726, 304, 2}));
}

TEST(S3mVoices, S8xPansTheVoiceInStereoFilesOnly)
{
    for (const bool stereo : {true, false}) {
        S3mBuilder m(1);
        m.masterVolume = stereo ? 0xB0 : 0x30;
        m.AddSample(S3mSample::Constant(100, 10));
        m.SetCell(0, 0, 0, S3mNote(4, 0, 1, std::nullopt, 'S', 0x8F));
        m.SetCell(0, 1, 0, S3mFx('S', 0x80));
        m.SetOrders({0});
        tracetest::Run run = tracetest::Start(m.Bytes());
        std::vector<std::uint16_t> pans;
        for (int row = 0; row < 2; ++row) {
            for (int t = 0; t < 6; ++t)
                run.Step();
            pans.push_back(run.voices->voices[kL1].pan);
        }
        EXPECT_EQ(pans, stereo ? (std::vector<std::uint16_t>{256, 0}) : (std::vector<std::uint16_t>{128, 128}));
    }
}

const std::array<std::uint8_t, 12> kOrgan = {0x01, 0x01, 0x10, 0x00, 0xF0, 0xF0, 0x77, 0x77, 0, 0, 0x01, 0};

TEST(S3mVoices, AdlibChannelsTraceTheOpl2sNoteAndCarrierLevel)
{
    S3mBuilder m(0);
    m.speed = 2;
    m.SetChannel(0, kA1);
    m.SetChannel(1, kL1);
    m.AddSample(S3mSample::Adlib(kOrgan));
    m.SetCell(0, 0, 0, S3mNote(4, 0, 1));
    m.SetCell(0, 0, 1, S3mNote(4, 0, 1)); // an AdLib instrument on a sampled channel: silent
    m.SetCell(0, 1, 0, S3mNote(5, 0, 1, 32));
    m.SetCell(0, 2, 0, modbuild::S3mCut());
    m.SetOrders({0});
    tracetest::Run run = tracetest::Start(m.Bytes());
    const std::vector<tracetest::Tick> ticks = run.Ticks(6);
    ASSERT_EQ(ticks.size(), 6u);
    // C-4: block 4, F-number 363: 363 x 49716 / 2^16 Hz. C-5's period (848, the table's rounding)
    // gives block 4, F-number 732. Full volume leaves the carrier at the patch's level (0, all
    // out); half of it halves the output: level 32 of 63.
    EXPECT_EQ(ticks[0].channels[0].hz, 275u);
    EXPECT_EQ(ticks[0].channels[0].volume, 1024u);
    EXPECT_EQ(ticks[0].channels[0].sample, 1u);
    EXPECT_EQ(ticks[0].channels[1].hz, 0u);
    EXPECT_EQ(ticks[2].channels[0].hz, 551u);
    EXPECT_EQ(ticks[2].channels[0].volume, (32u * 1024 + 31) / 63);
    EXPECT_EQ(ticks[4].channels[0].volume, 0u); // cut: the carrier all down
}

TEST(S3mVoices, AdlibSoundsThroughRenderExtraAndACloneSoundsTheSame)
{
    S3mBuilder m(0);
    m.SetChannel(0, kA1);
    m.AddSample(S3mSample::Adlib(kOrgan));
    m.SetCell(0, 0, 0, S3mNote(4, 0, 1));
    m.SetOrders({0});
    tracetest::Run run = tracetest::Start(m.Bytes());
    run.Step();
    std::vector<std::int32_t> sound(2 * 2000, 0);
    run.player->RenderExtra(sound.data(), sound.data() + 2000, 2000, 44100, 0);
    const auto loud = std::count_if(sound.begin(), sound.end(), [](std::int32_t v) { return v != 0; });
    EXPECT_GT(loud, 1000);

    // A clone is a fresh chip given the registers again: a note it holds sounds on.
    std::unique_ptr<tracker::Player> copy = run.player->Clone();
    std::vector<std::int32_t> copied(2 * 2000, 0);
    copy->RenderExtra(copied.data(), copied.data() + 2000, 2000, 44100, 0);
    EXPECT_GT(std::count_if(copied.begin(), copied.end(), [](std::int32_t v) { return v != 0; }), 1000);
    EXPECT_EQ(copy->Trace(0, *run.voices).hz, run.player->Trace(0, *run.voices).hz);
}

TEST(S3mVoices, ACloneGoesOnAsTheOriginalDoes)
{
    S3mBuilder m(2);
    m.speed = 3;
    m.AddSample(S3mSample::Constant(100, 10));
    m.SetCell(0, 0, 0, S3mNote(4, 0, 1, 40, 'H', 0x46));
    m.SetCell(0, 0, 1, S3mNote(5, 7, 1, 60, 'Q', 0x52));
    m.SetCell(0, 2, 0, S3mFx('K', 0x03));
    m.SetCell(0, 3, 1, S3mFx('S', 0xE1));
    m.SetOrders({0, 0});
    tracetest::Run run = tracetest::Start(m.Bytes());
    for (int i = 0; i < 4; ++i)
        run.Step();
    tracetest::Run copy;
    copy.player = run.player->Clone();
    *copy.voices = *run.voices;
    for (int i = 0; i < 40; ++i) {
        const tracetest::Tick a = run.Step();
        const tracetest::Tick b = copy.Step();
        ASSERT_EQ(a.place.row, b.place.row);
        ASSERT_EQ(a.place.tick, b.place.tick);
        for (std::size_t c = 0; c < a.channels.size(); ++c) {
            EXPECT_EQ(a.channels[c].hz, b.channels[c].hz);
            EXPECT_EQ(a.channels[c].volume, b.channels[c].volume);
        }
    }
}

} // namespace

namespace {

// The AdLib channels' sound runs on unheard once every one of them is muted, as a sampled
// voice's does: a song of AdLib channels alone, all muted, renders silence.
TEST(S3mVoices, AnAdlibChannelMutedIsSilent)
{
    S3mBuilder m(0);
    m.SetChannel(0, kA1);
    m.AddSample(S3mSample::Adlib(kOrgan));
    m.SetCell(0, 0, 0, S3mNote(4, 0, 1));
    m.SetOrders({0});
    for (const std::uint32_t mask : {0u, 1u}) {
        CModuleFile module(m.Bytes(), 44100, true, true, false);
        ASSERT_EQ(module.m_nLoadState, kLoadComplete);
        module.SetChannelMask(mask);
        std::vector<std::uint8_t> out(4 * 8000);
        ASSERT_EQ(module.Render(out.data(), std::uint32_t(out.size())), 8000u);
        const bool silent = std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0; });
        EXPECT_EQ(silent, mask != 0) << "mask " << mask;
    }
}

}  // namespace
