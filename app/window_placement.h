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

#include <vector>

// A stored rectangle is used only when it is non-empty and reaches into one of the screens.
bool IsPlacementUsable(const WindowRect& rect, const std::vector<WindowRect>& screens);

// How much of a window's top must lie on a screen for the user to grab its title bar: the bar's
// height, and a width a pointer can find.
inline constexpr int kTitleBarHeight = 32;  // pixels
inline constexpr int kTitleBarGrip = 64;

// The rectangle as it is when its title bar can be reached on one of the screens (their areas
// free of panels); otherwise moved onto the screen it overlaps most (or the nearest one), its
// size kept as far as that screen holds it. A size beyond twice the screens' whole extent is cut
// to that first. With no screens, the rectangle as it is.
WindowRect KeepTitleBarReachable(const WindowRect& rect, const std::vector<WindowRect>& screens);
