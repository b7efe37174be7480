// What ProTracker mode keeps while a song plays: ProTracker's own counters and flags for the
// song, and for each channel ProTracker's record, the sound chip's registers it writes, and the
// voice the mixer plays.
#pragma once

#include <cstdint>

#include "row_record.h"
#include "voice_state.h"

struct ProTrackerChannel : VoiceState {
    // The cell the channel read last.
    std::uint16_t nNote;           // its period as written, 0 = none
    std::uint8_t nCellSample;
    std::uint8_t nCommand;
    std::uint8_t nParam;

    // The sample as the channel holds it: offsets in bytes into the song's sample block, lengths
    // in words as the sound chip counts them.
    std::uint32_t nStartByte;
    std::uint32_t nLengthWords;    // what a note plays before the loop takes over
    std::uint32_t nRepeatByte;     // the loop's start
    std::uint32_t nReplenWords;    // the loop's length
    std::uint32_t nWaveByte;       // where the funk repeat inverts next
    std::uint8_t nSample;          // the number a cell gave last; 0 = none
    std::uint8_t nPlaying;         // what the last started note plays; 0 = none yet
    std::uint8_t nFinetune;        // 0..15: 8..15 are -8..-1
    std::uint8_t nVolume;          // 0..64

    std::int32_t nPeriod;          // the note's period, slides included
    std::int32_t nWantedPeriod;    // tone portamento's target; 0 = reached
    std::uint8_t nTonePortSpeed;
    bool bTonePortUp;              // the target is a shorter period
    std::uint8_t nVibratoCommand;  // speed << 4 | depth
    std::uint8_t nVibratoPos;      // 64 steps of 4; bit 7 = the cycle's second half
    std::uint8_t nTremoloCommand;
    std::uint8_t nTremoloPos;
    std::uint8_t nWaveControl;     // E4x in the low nibble, E7x in the high one
    std::uint8_t nGlissFunk;       // E3x in the low nibble, EFx in the high one
    std::uint8_t nFunkOffset;
    std::uint8_t nLoopRow;         // where E60 set the pattern loop
    std::uint8_t nLoopCount;       // E6x repeats still to come
    std::uint8_t nSampleOffset;    // 9xx's memory, in 256-byte steps

    // The sound chip's registers as ProTracker last wrote them.
    std::uint16_t nChipPeriod;     // 0 = never written
    std::uint8_t nChipVolume;      // 0..64
    bool bParked;                  // silent in a loop of zeros, without moving (see the sequencer)
};

// The rows played while a pattern loop is under way, each with the state of every channel's loop
// counter then: coming back to a row in the same state means the song repeats itself for ever.
// A fixed table, so that nothing is allocated while playing; a loop that fills it counts as the
// end of the pass.
class LoopVisits {
public:
    static constexpr std::uint32_t kSlots = 4096;

    // Marks the key as seen; true when it already was, or when the table is full.
    bool Visit(std::uint64_t key)
    {
        if (m_nUsed >= kSlots / 4 * 3)
            return true;
        key |= 1;  // 0 marks an empty slot
        for (std::uint32_t i = std::uint32_t(key % kSlots);; i = (i + 1) % kSlots) {
            if (m_keys[i] == key)
                return true;
            if (m_keys[i] == 0) {
                m_keys[i] = key;
                m_nUsed += 1;
                return false;
            }
        }
    }
    bool Seen(std::uint64_t key) const
    {
        if (m_nUsed >= kSlots / 4 * 3)
            return true;
        key |= 1;
        for (std::uint32_t i = std::uint32_t(key % kSlots); m_keys[i] != 0; i = (i + 1) % kSlots) {
            if (m_keys[i] == key)
                return true;
        }
        return false;
    }
    void Clear()
    {
        if (m_nUsed == 0)
            return;
        for (std::uint64_t& key : m_keys)
            key = 0;
        m_nUsed = 0;
    }

private:
    std::uint64_t m_keys[kSlots] = {};
    std::uint32_t m_nUsed = 0;
};

struct ProTrackerState {
    std::uint32_t nCounter = 0;    // the tick of the row, or of its repeat, from 0
    std::uint32_t nRowTick = 0;    // ticks since the row was read, on through its repeats
    std::uint32_t nSongPos = 0;    // the order the next row is read from
    std::uint32_t nPatternPos = 0; // the row read next
    std::uint32_t nDelay = 0;      // EEx just read: repeats to come
    std::uint32_t nDelayLeft = 0;  // repeats of the row still to play
    std::uint32_t nBreakRow = 0;   // where a break or loop goes
    bool bLoopJump = false;        // E6x: to nBreakRow of this pattern
    bool bOrderJump = false;       // Bxx or Dxx: to nBreakRow of the next order
    bool bWrapped = false;         // the order list ran out since the last row read
    bool bHalted = false;          // F00 read on this tick: the song stops after it
    std::uint32_t nNextTempo = 0;  // F20..FF read on this tick: the tempo from the next one; 0 = none
    std::uint32_t nPassRows = 0;   // rows read in this pass
    std::uint32_t nFrameRest = 0;  // what the tick lengths have rounded off, in 1/(2 x tempo) frames
    RowRecord played;              // rows read in this pass with no pattern loop under way
    LoopVisits looping;            // and those read while one was
    ProTrackerChannel channels[32] = {};
};
