// ProTracker mode's sequencer: the song played by the rules of ProTracker 2.3's replayer, for
// every channel of the file. Like the classic sequencer it works on a PlayState it is given, so
// that the position and duration operations run it on a copy.
#pragma once

#include <cstdint>

#include "play_state.h"
#include "protracker_samples.h"
#include "song.h"

class ProTrackerSequencer {
public:
    // samples: the song's sample block; null for the walks through the song's flow, which never
    // touch a channel's sound. rate: output frames per second. loop: the song goes on past its
    // end.
    ProTrackerSequencer(const SongData& song, ProTrackerSamples* samples, std::uint32_t rate, bool loop,
                        PlayState& state);

    void Tick();

    // The next row for its flow and timing alone, its repeats (EEx) included. False when the song
    // has ended. `order` and `row` tell which row was read.
    bool StepRowFlow(std::uint32_t& order, std::uint32_t& row);
    // How long the row last stepped lasts: its ticks, repeats included, of 2.5 / tempo seconds.
    std::uint64_t RowNanoseconds() const;

    // The pattern the play state holds once the song has ended: none a file can have.
    static constexpr std::uint32_t kEnded = modformat::kFilePatterns;

    // Where a song starts: speed 6, tempo 125, row 0 of the first order read by the first tick.
    static PlayState StartState(const SongData& song);
    // Orders in the song: the header's song length, 1..128.
    static std::uint32_t SongLength(const SongData& song);
    // Moves to order x 64 + row, with the speed, tempo and pattern loops the song has when it
    // first gets there; the channels sound on.
    static void SetPosition(PlayState& state, const SongData& song, std::uint32_t rate, std::uint32_t position);

private:
    bool StartRow();
    void EndSong();
    void ReadRowSound();
    void ReadRowFlow();
    void RepeatFlow();
    void AdvanceRow();
    void NextPosition();
    void CheckJumpLoop(ProTrackerChannel& ch, std::uint8_t param);
    void TakeNextTempo();

    void PlayVoice(ProTrackerChannel& ch, const std::uint8_t* cell);
    void SetPeriod(ProTrackerChannel& ch);
    void SetTonePorta(ProTrackerChannel& ch);
    void TickZeroEffects(ProTrackerChannel& ch);
    void TickEffects(ProTrackerChannel& ch);
    void ExtendedEffects(ProTrackerChannel& ch);
    void Trigger(ProTrackerChannel& ch);
    void LoadLoopRegisters(ProTrackerChannel& ch);
    void UpdateFunk(ProTrackerChannel& ch);
    void UpdateVoice(ProTrackerChannel& ch) const;

    void PortaUp(ProTrackerChannel& ch, std::uint32_t amount);
    void PortaDown(ProTrackerChannel& ch, std::uint32_t amount);
    void TonePortamento(ProTrackerChannel& ch);
    void Vibrato(ProTrackerChannel& ch);
    void Tremolo(ProTrackerChannel& ch);
    void Arpeggio(ProTrackerChannel& ch);
    void VolumeSlide(ProTrackerChannel& ch, std::uint32_t param);

    const SongData& m_song;
    ProTrackerSamples* const m_pSamples;
    const std::uint32_t m_nRate;
    const bool m_bLoop;
    const std::uint32_t m_nSongLength;
    PlayState& m_play;
    ProTrackerState& m_pt;
    std::uint32_t m_nRowTicks = 0;  // of the row last stepped
    std::uint32_t m_nFirstTickTempo = 0;  // the tempo of that row's first tick
};
