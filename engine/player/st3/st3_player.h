// Scream Tracker 3.21's rules for playing an S3M song: rows read at tick 0, effects on the ticks
// after, 32 pattern channels on the tracker's own voices (16 sampled, 9 AdLib), pitch from its
// period table and volume as its Sound Blaster output applies it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "format_table.h"
#include "player.h"
#include "st3_channel.h"
#include "st3_opl.h"

namespace st3 {

class Player final : public tracker::PlayerOf<Player> {
public:
    Player(const tracker::Song& song, const tracker::PlayerConfig& config);

    void Tick(tracker::VoicePool& voices) override;
    tracker::TickPlace Place() const override { return m_place; }
    bool Ended() const override { return m_ended; }
    std::uint32_t Passes() const override { return m_passes; }
    void SetPosition(std::uint32_t order, std::uint32_t row) override;
    std::uint32_t TraceChannels() const override { return m_traceCount; }
    std::uint32_t ChannelOfColumn(std::uint32_t column) const override
    {
        return column < m_traceCount ? m_traced[column] : column;
    }
    tracker::TraceChannel Trace(std::uint32_t column, const tracker::VoicePool& voices) const override;
    void RenderExtra(std::int32_t* left, std::int32_t* right, std::uint32_t frames, std::uint32_t rate,
                     std::uint64_t muted) override;

    // Sampled voices, one per setting L1..R8; the AdLib ones are the chip's.
    static constexpr std::uint32_t kSampleVoices = 16;

private:
    static constexpr std::uint32_t kChannels = 32;

    // The song's flow.
    void Advance();
    void ReadRow();
    void StopIfSilent(Channel& ch);
    void NextRow();
    void EnterOrder(std::uint32_t order, std::uint32_t row);
    void PassEnded();
    bool Visit(std::uint32_t order, std::uint32_t row);
    void ForgetLoopRows();

    // A channel's cell and effects (st3_effects.cpp).
    void StartCell(Channel& ch, const tracker::Cell& cell);
    void PlayCell(Channel& ch, const tracker::Cell& cell);
    void RowEffect(Channel& ch);
    void SpecialEffect(Channel& ch, std::uint8_t x, std::uint8_t y);
    void TickEffect(Channel& ch, std::uint32_t tick);
    void VolumeSlide(Channel& ch, std::uint8_t param, bool firstTick);
    void PitchSlide(Channel& ch, std::int32_t delta);
    void Vibrato(Channel& ch, std::int32_t divisor, bool advance);
    void TonePorta(Channel& ch);
    void Retrigger(Channel& ch);
    void CountTick(Channel& ch);
    void Tremolo(Channel& ch, bool advance);
    void Tremor(Channel& ch);
    void Arpeggio(Channel& ch, std::uint32_t tick);
    std::int32_t Clamp(std::int32_t period) const;

    // The voices.
    void WriteVoices(tracker::VoicePool& voices);
    void WriteAdlib(Channel& ch);

    const tracker::Song* m_song;
    bool m_loop;
    std::array<Channel, kChannels> m_channels{};
    std::array<std::uint8_t, kChannels> m_traced{}; // enabled channels, in order
    std::uint32_t m_traceCount = 0;

    // Where the song is: the row being played and the tick in it (on through pattern delays).
    std::uint32_t m_order = 0;
    std::uint32_t m_row = 0;
    std::uint32_t m_tick = 0;
    std::uint32_t m_speed = 6;
    std::uint32_t m_tempo = 125;
    std::int32_t m_globalVolume = 64;
    std::uint32_t m_patternDelay = 0; // repeats of the row still to come after this one
    std::uint32_t m_rowRepeat = 0; // which repeat of the row is playing
    tracker::TickPlace m_place;
    bool m_advance = false; // the tick played last is behind us

    // What the row asked for, done when it ends.
    bool m_jump = false;
    std::uint32_t m_jumpOrder = 0;
    bool m_break = false;
    std::uint32_t m_breakRow = 0;
    bool m_loopJump = false;
    std::uint32_t m_loopRow = 0;
    std::uint32_t m_loopCount = 0;

    bool m_ended = false;
    std::uint32_t m_passes = 0;
    std::vector<std::uint64_t> m_visited; // a bit per order and row of this pass

    std::optional<OplChip> m_opl; // only when the song has AdLib instruments
};

std::unique_ptr<tracker::Player> MakePlayer(const tracker::Song& song, const tracker::PlayerConfig& config);

} // namespace st3
