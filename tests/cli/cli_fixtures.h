// Modules and folders for the command-line tests, and the player's streaming loop done
// directly on the engine, to compare the program's output with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module_builder.h"
#include "playback_options.h"

// A fresh folder under the test's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// About 2.6 seconds of 4 channels: notes on every channel, slides, vibrato, arpeggio, volume
// effects, a speed change, and a second order reached by a pattern break.
modbuild::ModuleBuilder BusySong(unsigned channels = 4);
// The same, jumping back to its start from row 30 of its second order: it never ends.
modbuild::ModuleBuilder JumpingBusySong();

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

struct DirectRender {
    int quality = 11;
    bool bLoop = false;
    std::uint32_t start = 0;
    std::uint64_t limitFrames = ~0ull;  // none
    SongEnd end = {};
    PlaybackOptions sound = {};  // the sound options (its end is the one above)
};

// SetSongPosition, then Render in buffers of rate/10 frames until it gives 0 or the limit is
// reached, the last buffer cut to the limit: the bytes the player would stream.
std::vector<std::uint8_t> RenderDirect(const std::string& path, const DirectRender& how);
