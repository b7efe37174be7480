// The main window's stored rectangle ("left top right bottom" in screen pixels, right and bottom
// exclusive) and the rule that decides whether a stored one is used at start-up.
#pragma once

#include <optional>
#include <string>

struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const WindowRect&) const = default;
};

// Four decimal integers separated by white space; anything after the fourth is ignored. Fewer
// than four (or a number out of range) gives nothing, which keeps the default placement.
std::optional<WindowRect> ParseWindowRect(const std::string& text);
std::string FormatWindowRect(const WindowRect& rect);

// A stored rectangle is used only when it is non-empty and reaches into the primary screen.
bool IsPlacementUsable(const WindowRect& rect, int screenWidth, int screenHeight);
