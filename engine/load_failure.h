// Loading a module for a user: the module, or why it did not load, worded once for the terminal
// and the window alike. A cause is a text with %1, %2, ... for its values: the terminal fills it
// in as it stands (English), the window translates the text first (context "LoadFailure").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module_file.h"
#include "playback_options.h"
#include "quality.h"

// The mark Qt's translation tools look for, defined as Qt defines it, so that either header may
// come first. The engine itself translates nothing.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

struct LoadFailure {
    const char* text = nullptr;     // the cause with its placeholders; null when nothing failed
    std::vector<std::string> args;  // the values for %1, %2, ... in order

    explicit operator bool() const { return text != nullptr; }
    // The cause in English with its values filled in.
    std::string Text() const;
};

// pattern with %1..%9 replaced by args in one pass, so that a value holding "%2" stays as it is.
std::string FillPlaceholders(const std::string& pattern, const std::vector<std::string>& args);

struct LoadOutcome {
    std::unique_ptr<CModuleFile> module;  // null when the load failed
    LoadFailure failure;                  // why, when it failed
};

// Never throws for a bad file: a read error of the system and a lack of memory are causes too.
LoadOutcome LoadModule(const std::string& path, const OutputFormat& format, bool bLoop,
                       const PlaybackOptions& options = {});
// The same from bytes already in memory.
LoadOutcome LoadModule(const std::vector<std::uint8_t>& bytes, const OutputFormat& format, bool bLoop,
                       const PlaybackOptions& options = {});
