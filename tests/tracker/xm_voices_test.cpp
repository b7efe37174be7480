// What the FastTracker 2 player leaves in the voices for the mixer: a voice per channel with
// its number, the note's volume and panning, and the 5 ms ramp of FastTracker 2's mixer.
#include <gtest/gtest.h>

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
