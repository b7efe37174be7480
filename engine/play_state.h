// The running state of a song being played: where the sequencer stands, its speed and tempo, and
// every channel's record. A plain copyable struct, so that the position and duration operations
// can run the sequencer on a copy and leave the playing song alone.
#pragma once

#include <cstdint>

#include "protracker_state.h"
#include "voice_state.h"

// The classic sequencer's record of one pattern channel, with the voice it drives. Volumes
// 0..256; periods in Amiga period units.
struct ChannelState : VoiceState {
    std::int32_t nSample;
    std::uint32_t nBaseRate;      // base rate of the sample, Hz x 1024
    std::int32_t nVolume;
    std::int32_t nVolSlide;
    std::int32_t nPeriod;         // 0 = stopped
    std::int32_t nOldPeriod;
    std::int32_t nPeriodSlide;
    std::int32_t nSlideParam;
    std::int32_t nPortaTarget;
    std::int32_t nPortaSpeed;
    std::int32_t nVibPhase;       // 0..63
    std::int32_t nVibParam;       // speed << 4 | depth
    std::int32_t nVibWave;        // 0..3
    std::int32_t nTremPhase;
    std::int32_t nTremParam;
    std::int32_t nTremWave;
    std::int32_t nArpTicks1;      // ticks until nPeriod takes nArpPeriod1; 0 = idle
    std::int32_t nArpTicks2;
    std::int32_t nArpPeriod1;
    std::int32_t nArpPeriod2;
    std::int32_t bPorta;
    std::int32_t bVibrato;
    std::int32_t bTremolo;
    std::uint16_t nPendingSample; // sample number waiting for a note; 0 = none
};

struct PlayState {
    static constexpr std::uint32_t kStartSpeed = 6;
    static constexpr std::uint32_t kStartTempo = 125;
    static constexpr std::uint32_t kStartRow = 63;

    std::uint32_t m_nSpeed = 0;       // ticks per row
    std::uint32_t m_nTempo = 0;       // beats per minute: a tick lasts 2.5 / tempo seconds
    std::uint32_t m_nTicksLeft = 0;   // in the current row; 0 = the next tick reads a row
    std::uint32_t m_nTickFrames = 0;  // output frames until the next tick, counted down by Render
    std::uint32_t m_nPattern = 0;     // being played; 64 or more (ProTracker mode: 128) = the song has ended
    std::uint32_t m_nOrder = 0;       // order list index of the pattern being played
    std::uint32_t m_nNextOrder = 0;   // order list index the next pattern change takes
    std::uint32_t m_nRow = 0;         // row being played, 0..63
    // Passes of the song completed so far. A pass ends where the song would end without looping,
    // or where it goes back to play again what it has played; where exactly is the playback
    // mode's rule (see the sequencers).
    std::uint32_t m_nPasses = 0;
    // The Amiga's low-pass ("LED") filter as the song's E0x commands last set it: ProTracker
    // lights the LED, and filters, on an even x. The sequencers keep it; the sound is the mixer's.
    bool m_bLedFilter = false;
    ChannelState m_Channels[32] = {};
    // ProTracker mode's own state; untouched by the classic player.
    ProTrackerState m_Pt;

    // What a freshly loaded song starts from: speed 6, tempo 125, and row 63 of order 0 with
    // order 0 to come, so that the first row read is row 0 of the first pattern.
    static PlayState AtSongStart()
    {
        PlayState s;
        s.m_nSpeed = kStartSpeed;
        s.m_nTempo = kStartTempo;
        s.m_nRow = kStartRow;
        // ProTracker counts up to the speed: the first tick then reads row 0.
        s.m_Pt.nCounter = kStartSpeed - 1;
        return s;
    }
};
