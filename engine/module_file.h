// One loaded tracker module: the song data read from the file, the output format it renders to,
// and the running state of its sequencer.
//
// Construction is the load; the result is read from m_nLoadState (2 = usable). After that the
// file is never read again: ProcessTick, the position operations and Render work on memory.
#pragma once

#include <cstdint>

#include "file.h"

// One sample as the mixer plays it. Lengths and loop points are in bytes (= sample points).
struct SampleSlot {
    std::int32_t nLength;     // 0 = no sample
    std::int32_t nLoopStart;
    std::int32_t nLoopEnd;    // exclusive; 0 with nLoopStart 0 = no loop
    std::int32_t nRate;       // base rate in Hz, from FinetuneRates
    std::int32_t nVolume;     // 0..256
    std::int8_t* pData;       // nLength + 1 points: the last one is repeated for interpolation
};

// The playback state of one pattern channel. Positions, ends, loop points and steps are in
// 1/1024 of a sample point; volumes 0..256; periods in Amiga period units.
struct ChannelState {
    std::int32_t nSample;
    std::uint32_t nBaseRate;      // base rate of the sample, Hz x 1024
    std::uint32_t nPos;
    std::uint32_t nStep;          // added to nPos every output frame
    std::uint32_t nEnd;           // 0 = channel silent
    std::uint32_t nLoopStart;
    std::uint32_t nLoopEnd;       // 0 = no loop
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
    const std::int8_t* pSample;
    std::int32_t nLastOut;        // last mixed value (sample x volume), held while silent
    std::int16_t nMixVolume;      // volume after tremolo, 0..256
    std::uint16_t nPendingSample; // sample number waiting for a note; 0 = none
};

// An order index x 64 + row.
using SongPosition = std::uint32_t;

class CModuleFile : public CFile {
public:
    static constexpr std::uint32_t kMaxSamples = 31;
    static constexpr std::uint32_t kMaxPatterns = 64;
    static constexpr std::uint32_t kMaxChannels = 16;
    static constexpr std::uint32_t kRowsPerPattern = 64;
    static constexpr std::uint32_t kOrderEntries = 256;
    static constexpr std::uint32_t kFileOrders = 128;
    static constexpr std::uint32_t kEndMarker = 64;  // an order entry of this or more ends the song

    // Loads the file. Never fails by exception for a malformed file (see m_nLoadState); only an
    // operating-system error while reading raises CFileException.
    CModuleFile(const char* fileName, std::uint32_t rate, bool b16Bit, bool bStereo, bool bLoop);
    ~CModuleFile() override;

    // One sequencer tick; Render calls it whenever m_nTickFrames runs out.
    void ProcessTick();

    // Orders before the first end marker, 0..128.
    std::uint32_t GetSongLength() const;
    void SetSongPosition(SongPosition position);
    // The row being played, as order x 64 + row.
    SongPosition GetSongPosition() const { return m_nOrder * kRowsPerPattern + m_nRow; }
    // Playing time of one pass through the song, in whole seconds (half a second rounds up).
    std::uint32_t GetSongDuration() const;
    // Whether a song played from this position, without looping, reaches its end; false when
    // its jumps lead back to a row it has played, so that it would play for ever.
    bool SongEndsFrom(SongPosition position) const;

    // Fills the buffer with whole frames in the module's output format and returns how many it
    // wrote; 0 once the song has ended (or for an unusable object, a null buffer, or less than
    // one frame of room).
    std::uint32_t Render(std::uint8_t* buffer, std::uint32_t size);

    std::uint32_t BytesPerFrame() const { return (m_b16Bit ? 2u : 1u) * (m_bStereo ? 2u : 1u); }
    bool HasEnded() const { return m_nPattern >= kEndMarker; }

    SampleSlot m_Samples[32];
    ChannelState m_Channels[32];
    char m_szNames[32][32];
    std::uint8_t m_Order[kOrderEntries];
    std::uint8_t* m_pPatterns[kMaxPatterns];
    std::uint32_t m_nLoadState;
    std::uint32_t m_nRate;
    std::uint32_t m_nChannels;
    std::uint32_t m_nSamples;
    std::uint32_t m_nSpeed;
    std::uint32_t m_nTempo;
    std::uint32_t m_nTicksLeft;
    std::uint32_t m_nTickFrames;
    std::uint32_t m_nPattern;
    std::uint32_t m_nOrder;
    std::uint32_t m_nNextOrder;
    std::uint32_t m_nRow;
    std::int32_t m_b16Bit;
    std::int32_t m_bStereo;
    std::int32_t m_bLoop;

private:
    void Load(const char* fileName);
    void ReleaseBlocks();
    void ReadSampleHeader(std::uint32_t sample, const std::uint8_t* header);
    void ApplyOrderRule(std::uint32_t songLengthByte);
    bool StartRow();
    void ReadRow();
    void ReadCell(std::uint32_t channel, const std::uint8_t* cell);
    void UpdateChannelTick(ChannelState& ch);

    // Length words as the file declared them, needed to skip the 2 data bytes of a sample
    // declared 1 word long (which counts as empty).
    std::uint16_t m_nDeclaredWords[32];
};
