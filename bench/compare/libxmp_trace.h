// A tick trace of a module as libxmp plays it in its ProTracker mode, in the columns of
// `zorbu-cli trace`. Only libxmp's public API is used: xmp_play_frame, one tick at a time, and
// the per-tick information xmp_get_frame_info gives after it.
//
// How libxmp's figures map onto ours (found by experiment with modules built in code, libxmp
// 4.5.0; bench/compare/libxmp_trace_test.cpp holds them to it):
// - The player mode can only be set once the player has started (before, xmp_set_player
//   refuses with XMP_ERROR_STATE); set before the first frame, it applies from that frame.
//   Without it a module of more than 4 channels plays with libxmp's other replayers.
// - The information read after xmp_play_frame is that tick's, after its effects: a 1xx slide
//   shows its first step on tick 1, and tick 0 of a row shows the row's new note.
// - frame, speed and bpm are our tick, speed and tempo; pos and row our order and row. In a
//   row delayed by EEx, frame counts on past the speed, as our tick does.
// - period is the Amiga period times 4096; arpeggio and some notes come out a fraction away
//   from the period table (359.90 for 360), so it is rounded and compared within 1.
// - volume is 0..64 after tremolo (scaled by the module's vol_base, 64 for MODs).
// - instrument is 0-based, 255 before the channel had one; sample is the 0-based sample the
//   voice plays, and it stays with the playing note when a sample number comes without one.
//   Ours is the 1-based number of the sample the last started note plays, 0 before any note:
//   so sample + 1 once the channel has had a period, 0 before.
// - Once a sample without a loop has played to its end, libxmp reports volume 0 and ignores
//   later volume changes on that channel, where the chip's register keeps its value and takes
//   every change: the volume column says kVolumeNotTold there until another note plays.
// - A note whose sample is empty is not played at all (period and instrument stay as they were).
// - loop_count counts how often the song has come back to a row already played, or passed
//   its end; the trace ends before the first tick with a loop_count above 0.
// For the PC trackers' songs (S3M, XM, IT: Columns::kRates) libxmp plays with its own replayer
// for the format, and the columns are ours for those formats:
// - the rate is 8363 x 428 / period in Hz (period x 4096 as above): libxmp keeps these
//   songs' pitches as Amiga periods on C-4 = 428 for 8363 Hz, in either XM frequency table; 0
//   once a sample without a loop has played out, as ours;
// - volume is libxmp's 0..64 times 16: libxmp tells it in steps of 1/64, cut down, so that one
//   of ours (0..1024) reads as the same within 16;
// - sample is the 0-based sample number across the song plus 1, 0 before any instrument.
// - total_time, read once the player has started, is libxmp's estimate of the song's length
//   in ms, up to where loop_count would first rise.
#pragma once

#include <cstddef>
#include <string>

#include "tick_trace.h"

struct LibxmpTrace {
    bool loaded = false;
    std::string type;            // libxmp's name for the format it read
    tracecmp::Trace trace;
    double totalSeconds = 0;     // libxmp's own estimate of the song's length
    bool songEnded = false;      // false when the trace stopped at the tick limit
};

// What the channel columns hold: the Amiga's period, volume and sample in libxmp's ProTracker
// mode, or a PC tracker's rate, final volume and sample with its own replayer.
enum class Columns { kAmiga, kRates };

// libxmp's volumes read as ours within this much in Columns::kRates.
inline constexpr int kLibxmpVolumeStep = 16;

LibxmpTrace TraceWithLibxmp(const std::string& path, std::size_t maxTicks, Columns columns = Columns::kAmiga);
LibxmpTrace TraceWithLibxmp(const void* bytes, std::size_t size, std::size_t maxTicks,
                            Columns columns = Columns::kAmiga);

const char* LibxmpVersion();
