// FastTracker 2.09's rules for playing an XM song: its down-counting tick timer, the tick-0
// handling of a row's notes, instruments and volume column, the effects of the later ticks,
// envelopes, fadeout and auto-vibrato, and the song's flow with its quirks. A voice per channel.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "format_table.h"
#include "ft2_channel.h"
#include "player.h"

namespace ft2 {

class Player final : public tracker::PlayerOf<Player> {
public:
    Player(const tracker::Song& song, const tracker::PlayerConfig& config);

    void Tick(tracker::VoicePool& voices) override;
    tracker::TickPlace Place() const override { return m_place; }
    bool Ended() const override { return m_ended; }
    std::uint32_t Passes() const override { return m_passes; }
    void SetPosition(std::uint32_t order, std::uint32_t row) override;
    std::uint32_t TraceChannels() const override { return std::uint32_t(m_channels.size()); }
    tracker::TraceChannel Trace(std::uint32_t column, const tracker::VoicePool& voices) const override;

private:
    // Song flow (ft2_flow.cpp).
    void StartOrder(std::uint32_t order);
    void MoveOn(); // the move a row's last tick left due
    void NextRow();
    bool EnterRow();
    void ForgetLoopRows(std::uint32_t first, std::uint32_t last);
    std::uint64_t& VisitedWord(std::uint32_t order, std::uint32_t row, std::uint64_t& mask);

    // A row's tick 0 (ft2_row.cpp).
    void ReadCell(Channel& ch, const tracker::Cell& cell);
    void TriggerNote(Channel& ch, std::uint8_t note, std::uint8_t effect, std::uint8_t param);
    void TriggerInstrument(Channel& ch) const;
    void PreparePortamento(Channel& ch, const tracker::Cell& cell);
    void KeyOff(Channel& ch) const;
    static void ResetVolumes(Channel& ch);
    void TickZeroEffects(Channel& ch);
    void ExtendedTickZero(Channel& ch);
    void SetEnvelopePosition(Channel& ch) const;

    // The later ticks' effects (ft2_effects.cpp).
    void TickEffects(Channel& ch);
    void VolumeColumnTick(Channel& ch);
    void Arpeggio(Channel& ch) const;
    void Portamento(Channel& ch) const;
    static void Vibrato(Channel& ch);
    static void Tremolo(Channel& ch);
    static void VolumeSlide(Channel& ch);
    void MultiRetrig(Channel& ch);
    static void Tremor(Channel& ch);
    std::uint16_t Relocate(const Channel& ch, std::uint16_t period, std::uint8_t semitones) const;
    std::uint32_t TicksIntoRow() const { return m_speed - m_timer; }

    // Envelopes, fadeout, auto-vibrato and the voice (ft2_voice.cpp).
    void UpdateVoice(Channel& ch, tracker::Voice& voice) const;

    const tracker::Song* m_song;
    tracker::PlayerConfig m_config;
    bool m_linear;
    // FastTracker 2 ramps a note's start and stop over 5 ms and other changes of volume across
    // the tick; the mixer keeps one length for every change of a voice's gain, and 5 ms keeps
    // clicks away without smearing the changes of fast ticks.
    std::uint32_t m_rampFrames;
    std::uint32_t m_restart;
    std::vector<Channel> m_channels;

    // FastTracker 2's timer counts a row's ticks down to 1; tick 0 is when it starts again.
    std::uint32_t m_speed;
    std::uint32_t m_tempo;
    std::uint32_t m_timer = 1;
    std::int32_t m_globalVolume = 64;
    std::uint32_t m_order = 0;
    std::uint32_t m_row = 0;
    const tracker::Pattern* m_pattern = nullptr;
    std::uint32_t m_breakRow = 0; // where a break, a loop or the next pattern starts
    bool m_breakFlag = false; // E6x: go to m_breakRow in this pattern
    bool m_jumpFlag = false; // Bxx, Dxx: go to the next order at m_breakRow
    std::int32_t m_jumpOrder = -1; // Bxx's order; -1: the one after
    std::uint32_t m_delay = 0; // EEx asked for this row
    std::uint32_t m_delayRepeats = 0; // repeats of the row still to play
    std::uint32_t m_rowTick = 0;
    // The row's last tick has run: the song moves on at the start of the next one, so that the
    // tick which finds the song's end plays nothing.
    bool m_moveDue = false;

    tracker::TickPlace m_place;
    bool m_ended = false;
    std::uint32_t m_passes = 0;
    // Rows played in this pass, a bit per (order, row), so that a return to one ends the pass.
    std::vector<std::uint64_t> m_visited;
    std::uint32_t m_rowsThisPass = 0;
};

std::unique_ptr<tracker::Player> MakePlayer(const tracker::Song& song, const tracker::PlayerConfig& config);

}  // namespace ft2
