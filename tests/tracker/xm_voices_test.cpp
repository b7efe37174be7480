// What the FastTracker 2 player leaves in the voices for the mixer: a voice per channel with
// its number, the note's volume and panning, the 5 ms ramp of FastTracker 2's mixer; and a
// trace's ticks moving them on.
#include <gtest/gtest.h>

#include "tracker_module.h"
#include "xm_trace.h"

namespace {

TEST(XmVoices, EachChannelDrivesItsOwnVoiceWithItsPanningAndTheRamp)
{
    xmbuild::XmBuilder xm(3);
    xmbuild::Instrument right = xmtest::Tone(0, 0, 32);
    right.samples[0].pan = 255;
    xm.AddInstrument(right);
    xm.SetCell(0, 0, 2, {xmbuild::Note("C-4"), 1, 0, 0, 0});
    xm.SetCell(0, 0, 1, {xmbuild::Note("C-4"), 1, 0, 0x8, 0});  // 8xx: far left
    const std::vector<std::uint8_t> bytes = xm.Bytes();
    const tracker::FormatEntry* entry = tracker::FormatOf(bytes.data(), bytes.size());
    ASSERT_NE(entry, nullptr);
    const tracker::LoadOutcome loaded = entry->load(bytes.data(), bytes.size());
    ASSERT_NE(loaded.song, nullptr);
    const auto player = entry->makePlayer(*loaded.song, tracker::PlayerConfig{false, 48000});
    auto voices = std::make_unique<tracker::VoicePool>();
    player->Tick(*voices);
    EXPECT_EQ(voices->used, 3u);
    EXPECT_EQ(voices->rampFrames, 240u);
    const tracker::Voice& v = voices->voices[2];
    EXPECT_EQ(v.channel, 2);
    EXPECT_TRUE(v.Sounding());
    EXPECT_EQ(v.volume, tracker::Voice::kFullVolume / 2);
    EXPECT_EQ(v.pan, 256);
    EXPECT_EQ(v.frequency >> 16, 8363u);
    EXPECT_EQ(voices->voices[1].channel, 1);
    EXPECT_EQ(voices->voices[1].pan, 0);
    EXPECT_FALSE(voices->voices[0].Sounding());
}

}  // namespace

// A trace's ticks move the voices on as the sound would: a sample without a loop is silent once
// played out. 400 points at 8363 Hz last 2.4 ticks of 20 ms.
TEST(XmVoices, ATraceFindsASamplePlayedOutSilent)
{
    xmbuild::XmBuilder xm(1);
    xm.AddInstrument(xmbuild::Instrument::Of(xmbuild::Sample::OneShot(400)));
    xm.SetCell(0, 0, 0, {xmbuild::Note("C-4"), 1, 0, 0, 0});
    const std::vector<std::uint8_t> bytes = xm.Bytes();
    const tracker::FormatEntry* entry = tracker::FormatOf(bytes.data(), bytes.size());
    ASSERT_NE(entry, nullptr);
    tracker::LoadOutcome loaded = entry->load(bytes.data(), bytes.size());
    ASSERT_NE(loaded.song, nullptr);
    tracker::TrackerModule module(std::move(loaded.song), *entry, tracker::OutputShape{}, false,
                                  tracker::VoiceRead::kLinear, 256);
    std::vector<std::uint32_t> hz;
    for (int tick = 0; tick < 5; ++tick) {
        module.Tick();
        hz.push_back(module.Trace(0).hz);
    }
    EXPECT_EQ(hz, (std::vector<std::uint32_t>{8363, 8363, 8363, 0, 0}));
    EXPECT_EQ(module.Trace(0).sample, 1u);
}
