// Fuzz target: arbitrary bytes as an Impulse Tracker module, loaded and played.
//
// A file the loader refuses must say why. A file it takes is played for a budget of ticks
// (the budget's last byte of the input chooses looping): every channel's trace stays in its
// ranges, every voice's controls in theirs, and a copy of the player taken on the way plays
// on tick for tick as the original does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "format/it/it_loader.h"
#include "player/it2/it2_player.h"

namespace {

constexpr std::uint32_t kTickBudget = 4000;
constexpr std::uint32_t kCopyAt = 700;

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

void CheckTick(const tracker::Player& player, const tracker::VoicePool& pool, const tracker::Song& song)
{
    Require(pool.used <= tracker::VoicePool::kVoices, "voices in use within the pool");
    for (std::uint32_t v = 0; v < pool.used; ++v) {
        const tracker::Voice& voice = pool.voices[v];
        if (!voice.Sounding())
            continue;
        Require(voice.volume <= tracker::Voice::kFullVolume, "a voice's volume within full");
        Require(voice.pan <= 256, "a voice's pan within 0..256");
        Require(voice.channel < song.channels, "a voice sounds for a channel of the song");
        Require(voice.sample >= song.samples.data() && voice.sample < song.samples.data() + song.samples.size(),
                "a voice plays a sample of the song");
    }
    Require(player.TraceChannels() == song.channels, "the trace shows the song's channels");
    for (std::uint32_t c = 0; c < player.TraceChannels(); ++c) {
        const tracker::TraceChannel t = player.Trace(c, pool);
        Require(t.volume <= 1024, "a traced volume within 1024");
        Require(t.sample <= song.samples.size(), "a traced sample of the song");
        Require(t.hz == 0 || t.sample != 0, "a sounding channel names its sample");
    }
    const tracker::TickPlace place = player.Place();
    Require(place.order < song.orders.size(), "the place's order in the list");
    Require(place.tempo >= 32 && place.tempo <= 255, "the tempo within 32..255");
    Require(place.speed >= 1, "a speed of one tick or more");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const tracker::LoadOutcome loaded = itformat::Load(data, size);
    if (!loaded.song) {
        Require(!loaded.failure.empty(), "a refusal says why");
        return 0;
    }
    const tracker::Song& song = *loaded.song;
    const bool loop = size > 0 && (data[size - 1] & 1) != 0;
    std::unique_ptr<tracker::Player> player = it2::MakePlayer(song, {.loop = loop, .rate = 44100});
    tracker::VoicePool pool;
    std::unique_ptr<tracker::Player> copy;
    tracker::VoicePool copyPool;
    for (std::uint32_t tick = 0; tick < kTickBudget && !player->Ended(); ++tick) {
        if (tick == kCopyAt) {
            copy = player->Clone();
            copyPool = pool;
        }
        player->Tick(pool);
        CheckTick(*player, pool, song);
        if (copy) {
            copy->Tick(copyPool);
            Require(copy->Ended() == player->Ended(), "a copy ends where the original does");
            for (std::uint32_t c = 0; c < player->TraceChannels(); ++c) {
                const tracker::TraceChannel a = player->Trace(c, pool), b = copy->Trace(c, copyPool);
                Require(a.hz == b.hz && a.volume == b.volume && a.sample == b.sample,
                        "a copy plays on as the original does");
            }
        }
    }
    Require(loop || player->Ended() || player->Passes() == 0, "a song that has not ended has no pass done");
    return 0;
}
