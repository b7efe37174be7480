// Why bytes of a module could not be had from where the user pointed: a text with %1, %2, ...
// for its values, in the same form and translation context as the engine's load failures, so
// that the terminal and the window word both kinds alike.
#pragma once

#include <string>
#include <vector>

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

struct SourceRefusal {
    const char* text = nullptr;     // the cause with its placeholders; null when nothing was refused
    std::vector<std::string> args;  // the values for %1, %2, ... in order

    explicit operator bool() const { return text != nullptr; }
};
