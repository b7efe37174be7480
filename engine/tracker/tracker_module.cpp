#include "tracker_module.h"

#include <algorithm>
#include <cstring>

#include "mix_cpu.h"
#include "voice_run_avx2.h"

namespace tracker {

namespace {

constexpr std::int32_t kEightBitZero = 128;
// Ticks a walk along the first pass takes at most: a pass ends where the song comes back to a
// row it has played, so only a song of many long pattern loops comes near it (a day at the
// fastest ticks).
constexpr std::uint64_t kMostWalkTicks = std::uint64_t(1) << 23;

// The output level for a count of channels, in 1/256: a voice at full volume in the middle
// reaches half of 16 bits on each side, so a few voices fill it and more get headroom; measured
// on real songs, this keeps their loudest passages clear of the clamp. Our choice: no tracker's
// own mix level carries over to a 16-bit output (each set its sound card's volume its own way).
std::int32_t OutputGainFor(std::uint32_t channels)
{
    if (channels <= 4)
        return 256;
    if (channels <= 8)
        return 160;
    if (channels <= 16)
        return 128;
    return 96;
}

}  // namespace

TrackerModule::State::State(const State& other)
    : player(other.player ? other.player->Clone() : nullptr), voices(other.voices), tickLength(other.tickLength),
      tickFramesLeft(other.tickFramesLeft)
{
}

TrackerModule::State& TrackerModule::State::operator=(const State& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void TrackerModule::State::CopyFrom(const State& other)
{
    if (player && other.player)
        player->CopyFrom(*other.player);
    else
        player = other.player ? other.player->Clone() : nullptr;
    voices = other.voices;
    tickLength = other.tickLength;
    tickFramesLeft = other.tickFramesLeft;
}

TrackerModule::TrackerModule(std::unique_ptr<const Song> song, const FormatEntry& entry, const OutputShape& output,
                             bool loop, VoiceRead read, std::uint32_t width)
    : m_song(std::move(song)), m_entry(entry), m_output(output), m_nOutputGain(OutputGainFor(m_song->channels)),
      m_sums(new std::int32_t[2 * kBlockFrames])
{
    m_mix.rate = output.rate;
    m_mix.read = read;
    m_mix.width = width;
    m_state.player = entry.makePlayer(*m_song, PlayerConfig{loop, output.rate});
}

void TrackerModule::Tick()
{
    if (m_state.tickFramesLeft > 0)
        SkipVoices(m_state.voices, m_state.tickFramesLeft, m_mix);
    m_state.player->Tick(m_state.voices);
    m_state.tickFramesLeft = Ended() ? 0 : std::max(1u, m_state.tickLength.Next(m_output.rate, Place().tempo));
}

void TrackerModule::SetPosition(std::uint32_t order, std::uint32_t row)
{
    m_state.player->SetPosition(order, row);
    m_state.tickFramesLeft = 0;
}

std::uint32_t TrackerModule::Mix(std::uint8_t* out, std::uint32_t frames, TickListener* listener)
{
    if (Ended())
        return 0;
    const std::uint32_t frameBytes = (m_output.b16Bit ? 2u : 1u) * (m_output.bStereo ? 2u : 1u);
    std::uint32_t done = 0;
    while (done < frames) {
        if (m_state.tickFramesLeft == 0 && !Ended()) {
            m_state.player->Tick(m_state.voices);
            m_state.tickFramesLeft = std::max(1u, m_state.tickLength.Next(m_output.rate, Place().tempo));
            if (listener != nullptr)
                listener->OnTrackerTick(done);
        }
        // The call in which the song ends fills its whole buffer, as a MOD file's does: its
        // voices ring on to the buffer's end, and the next call renders nothing.
        const std::uint32_t n = std::min({Ended() ? frames - done : m_state.tickFramesLeft, frames - done,
                                          kBlockFrames});
        std::int32_t* left = m_sums.get();
        std::int32_t* right = left + kBlockFrames;
        std::memset(left, 0, sizeof(std::int32_t) * n);
        std::memset(right, 0, sizeof(std::int32_t) * n);
        MixVoices(m_state.voices, left, right, n, m_mix);
        m_state.player->RenderExtra(left, right, n, m_output.rate, m_mix.mutedChannels);
        WritePcm(out + std::size_t(done) * frameBytes, n);
        if (!Ended())
            m_state.tickFramesLeft -= n;
        done += n;
    }
    return done;
}

void TrackerModule::WritePcm(std::uint8_t* out, std::uint32_t frames) const
{
    const std::int32_t* left = m_sums.get();
    const std::int32_t* right = left + kBlockFrames;
    std::uint32_t f = 0;
    if (m_output.b16Bit && m_output.bStereo && mix::HasAvx2())
        f = WriteStereo16Avx2(left, right, m_nOutputGain, out, frames);
    out += std::size_t(f) * 4;
    const auto level = [&](std::int32_t sum) {
        return std::clamp((std::clamp(sum, -kSumLimit, kSumLimit) * m_nOutputGain) >> 8, -32768, 32767);
    };
    for (; f < frames; ++f) {
        std::int32_t l = level(left[f]);
        const std::int32_t r = level(right[f]);
        if (!m_output.bStereo) {
            l = (l + r) / 2;
            if (m_output.b16Bit) {
                out[0] = std::uint8_t(l & 0xFF);
                out[1] = std::uint8_t((l >> 8) & 0xFF);
                out += 2;
            } else {
                *out++ = std::uint8_t((l >> 8) + kEightBitZero);
            }
            continue;
        }
        if (m_output.b16Bit) {
            out[0] = std::uint8_t(l & 0xFF);
            out[1] = std::uint8_t((l >> 8) & 0xFF);
            out[2] = std::uint8_t(r & 0xFF);
            out[3] = std::uint8_t((r >> 8) & 0xFF);
            out += 4;
        } else {
            out[0] = std::uint8_t((l >> 8) + kEightBitZero);
            out[1] = std::uint8_t((r >> 8) + kEightBitZero);
            out += 2;
        }
    }
}

std::uint64_t TrackerModule::WalkFirstPass(const std::function<bool(const RowVisit&)>& visit) const
{
    const std::unique_ptr<Player> player = m_entry.makePlayer(*m_song, PlayerConfig{false});
    auto voices = std::make_unique<VoicePool>();
    std::uint64_t total = 0;
    RowVisit row{};
    bool inRow = false;
    for (std::uint64_t ticks = 0; ticks < kMostWalkTicks; ++ticks) {
        player->Tick(*voices);
        if (player->Ended() || player->Passes() > 0)
            break;
        const TickPlace place = player->Place();
        if (place.tick == 0) {
            if (inRow && !visit(row))
                return total;
            row = RowVisit{place.order, place.row, total, 0};
            inRow = true;
        }
        const std::uint64_t tick = TickLength::Nanoseconds(place.tempo);
        row.lengthNanoseconds += tick;
        total += tick;
    }
    if (inRow)
        visit(row);
    return total;
}

std::uint64_t TrackerModule::FirstPassNanoseconds() const
{
    return WalkFirstPass([](const RowVisit&) { return true; });
}

}  // namespace tracker
