#include "tracker_module.h"

#include <algorithm>
#include <cstring>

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
    if (this != &other) {
        player = other.player ? other.player->Clone() : nullptr;
        voices = other.voices;
        tickLength = other.tickLength;
        tickFramesLeft = other.tickFramesLeft;
    }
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
    m_state.player->Tick(m_state.voices);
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
        if (m_state.tickFramesLeft == 0) {
            Tick();
            if (Ended())
                break;
            m_state.tickFramesLeft = std::max(1u, m_state.tickLength.Next(m_output.rate, Place().tempo));
            if (listener != nullptr)
                listener->OnTrackerTick(done);
        }
        const std::uint32_t n = std::min({m_state.tickFramesLeft, frames - done, kBlockFrames});
        std::memset(m_sums.get(), 0, sizeof(std::int32_t) * 2 * n);
        MixVoices(m_state.voices, m_sums.get(), n, m_mix);
        m_state.player->RenderExtra(m_sums.get(), n, m_output.rate);
        WritePcm(out + std::size_t(done) * frameBytes, n);
        m_state.tickFramesLeft -= n;
        done += n;
    }
    return done;
}

void TrackerModule::WritePcm(std::uint8_t* out, std::uint32_t frames) const
{
    const std::int32_t* sums = m_sums.get();
    for (std::uint32_t f = 0; f < frames; ++f) {
        std::int32_t left = std::clamp((sums[2 * f] * m_nOutputGain) >> 8, -32768, 32767);
        std::int32_t right = std::clamp((sums[2 * f + 1] * m_nOutputGain) >> 8, -32768, 32767);
        if (!m_output.bStereo) {
            left = (left + right) / 2;
            if (m_output.b16Bit) {
                out[0] = std::uint8_t(left & 0xFF);
                out[1] = std::uint8_t((left >> 8) & 0xFF);
                out += 2;
            } else {
                *out++ = std::uint8_t((left >> 8) + kEightBitZero);
            }
            continue;
        }
        if (m_output.b16Bit) {
            out[0] = std::uint8_t(left & 0xFF);
            out[1] = std::uint8_t((left >> 8) & 0xFF);
            out[2] = std::uint8_t(right & 0xFF);
            out[3] = std::uint8_t((right >> 8) & 0xFF);
            out += 4;
        } else {
            out[0] = std::uint8_t((left >> 8) + kEightBitZero);
            out[1] = std::uint8_t((right >> 8) + kEightBitZero);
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
