// Rendering one module to one output: WAV, FLAC or the bare PCM, exactly what the player
// streams.
#pragma once

#include <atomic>
#include <cstdint>

#include "render_request.h"

// How a rendering shows how far it has come.
struct RenderProgressTarget {
    bool bOwnLine = true;                          // a progress line of its own on a terminal
    std::atomic<std::uint64_t>* pFrames = nullptr; // else (or also) frames added here as they are done
};

// Loads, renders and writes; a failure is said in one line on standard error, and leaves any
// earlier output file as it was and no new one. Returns the ExitCode of what happened.
int RenderFile(const RenderSettings& settings, const RenderJob& job, const RenderProgressTarget& progress);
