// The PC trackers' formats the engine reads, each a probe (does this block look like mine), a
// loader (bytes in memory -> the song as the file holds it) and the player of its tracker's
// rules. Loaders never see a file: tests and the fuzzer hand them bytes. MOD files, which have
// no sure signature, are read by the MOD loader only when no entry here claims the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "player.h"
#include "tracker_song.h"

namespace tracker {

// A load's outcome: the song, or the step that failed in words ("instrument 7's samples run
// past the end of the file"), which the user sees after "an XM file, damaged: ".
struct LoadOutcome {
    std::unique_ptr<Song> song;
    std::string failure;
};

// How a song is played, as far as a player needs to know.
struct PlayerConfig {
    bool loop = false;  // the song goes on past its end, as the tracker's own looping does
    // Frames a second of the sound made, for what a player lays down in frames (FastTracker 2's
    // volume ramps, Impulse Tracker's filters); 0 where nothing is heard (walks, traces).
    std::uint32_t rate = 0;
};

struct FormatEntry {
    Format format;
    const char* name;         // "S3M", as `info --json` gives it
    const char* description;  // "Scream Tracker 3 module"
    const char* article;      // "an S3M file", for messages
    bool (*probe)(const std::uint8_t* data, std::size_t size);
    LoadOutcome (*load)(const std::uint8_t* data, std::size_t size);
    std::unique_ptr<Player> (*makePlayer)(const Song& song, const PlayerConfig& config);
};

std::span<const FormatEntry> Formats();
// The entry whose probe claims the bytes; null for none (a MOD, or not a module).
const FormatEntry* FormatOf(const std::uint8_t* data, std::size_t size);
const FormatEntry* EntryFor(Format format);

}  // namespace tracker
