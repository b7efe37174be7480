// Impulse Tracker 2.14's rules for playing an IT song: sample mode and instrument mode, new-note
// actions sending notes to background voices, envelopes, fadeout, the resonant filter, every
// effect A..Z and the volume column.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "format_table.h"
#include "it2_state.h"
#include "player.h"
#include "tracker_song.h"

namespace it2 {

class Player final : public tracker::PlayerOf<Player> {
public:
    Player(const tracker::Song& song, const tracker::PlayerConfig& config);

    void Tick(tracker::VoicePool& voices) override;
    tracker::TickPlace Place() const override { return m_place; }
    bool Ended() const override { return m_ended; }
    std::uint32_t Passes() const override { return m_passes; }
    void SetPosition(std::uint32_t order, std::uint32_t row) override;
    std::uint32_t TraceChannels() const override { return m_song->channels; }
    tracker::TraceChannel Trace(std::uint32_t column, const tracker::VoicePool& voices) const override;

private:
    // Flow (it2_flow.cpp).
    void StartRow();
    void EndRow();
    bool EnterOrder(std::uint32_t order, std::uint32_t row);
    const tracker::Cell& CellAt(std::uint32_t channel) const;
    std::uint32_t PatternRows(std::uint32_t order) const;
    void SongEnds();

    // Notes (it2_notes.cpp).
    void PlayCell(std::uint32_t channel, const tracker::Cell& cell);
    void StartNote(std::uint32_t channel, const tracker::Cell& cell, std::uint32_t offset);
    std::int32_t AllocateVoice(std::uint32_t channel);
    void DuplicateCheck(std::uint32_t channel, const tracker::Instrument& instrument, std::uint16_t sample,
                        std::uint8_t note);
    void ApplyAction(VirtualVoice& voice, tracker::NewNoteAction action);
    void KeyOff(VirtualVoice& voice);
    void CutVoice(std::int32_t index);
    const tracker::Sample* SampleOf(std::uint16_t number) const;
    // The voice the channel drives, or null: a voice it drove may have ended and gone to another.
    std::int32_t Foreground(std::uint32_t channel) const;

    // Effects (it2_effects.cpp).
    void FirstTickEffects(std::uint32_t channel, const tracker::Cell& cell);
    void LaterTickEffects(std::uint32_t channel, const tracker::Cell& cell);
    void VolumeColumnFirst(std::uint32_t channel, const tracker::Cell& cell);
    void VolumeColumnLater(std::uint32_t channel, const tracker::Cell& cell);
    void SEffect(std::uint32_t channel, std::uint8_t param);
    void PitchSlide(ChannelState& ch, std::int32_t units);
    void Portamento(ChannelState& ch, std::uint32_t speed);
    void Vibrato(ChannelState& ch);
    void Tremolo(ChannelState& ch);
    void Panbrello(ChannelState& ch);
    void Tremor(ChannelState& ch);
    void Retrigger(std::uint32_t channel);
    void Macro(std::uint32_t channel, std::uint8_t param);
    static void VolumeSlide(std::int32_t& value, std::uint8_t param, bool firstTick, std::int32_t top);
    std::uint8_t Remember(std::uint8_t& memory, std::uint8_t param) const;

    // Voices (it2_voices.cpp).
    void UpdateVoices(tracker::VoicePool& pool);
    void UpdateVoice(std::uint32_t index, tracker::Voice& out);
    std::uint32_t Random();

    const tracker::Song* m_song;
    tracker::PlayerConfig m_config;
    bool m_instrumentMode;
    bool m_linear;
    bool m_oldEffects;
    bool m_compatibleGxx;

    std::array<ChannelState, 64> m_channels{};
    std::array<VirtualVoice, tracker::VoicePool::kVoices> m_voices{};
    tracker::VoicePool* m_pool = nullptr;  // during a tick only

    // Where the song is.
    tracker::TickPlace m_place;
    std::uint32_t m_order = 0;
    std::uint32_t m_row = 0;
    std::uint32_t m_tick = 0;          // within the row, on through its repeats
    std::uint32_t m_rowTicks = 6;      // speed x (1 + SEx) + S6x
    bool m_rowDue = true;
    bool m_rowEnded = false;           // the row's ticks are done: the next tick moves on first
    std::uint32_t m_speed = 6;
    std::uint32_t m_tempo = 125;
    std::int32_t m_globalVolume = 128;
    std::int32_t m_jumpOrder = -1;     // Bxx
    std::int32_t m_breakRow = -1;      // Cxx
    std::int32_t m_loopRow = -1;       // SBx jumping back
    std::uint32_t m_rowRepeats = 0;    // SEx
    bool m_rowRepeatSet = false;
    std::uint32_t m_extraTicks = 0;    // S6x
    bool m_ended = false;
    std::uint32_t m_passes = 0;
    std::uint32_t m_random = 0x2F6B3A1Du;
    // Rows played this pass, order by order: coming back to one ends the pass.
    std::vector<std::uint8_t> m_played;
};

std::unique_ptr<tracker::Player> MakePlayer(const tracker::Song& song, const tracker::PlayerConfig& config);

}  // namespace it2
