#include "window_placement.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

std::optional<WindowRect> ParseWindowRect(const std::string& text)
{
    int values[4];
    const char* p = text.c_str();
    for (int& value : values) {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(p, &end, 10);
        if (end == p || errno == ERANGE || n < INT_MIN || n > INT_MAX)
            return std::nullopt;
        value = static_cast<int>(n);
        p = end;
    }
    return WindowRect{values[0], values[1], values[2], values[3]};
}

std::string FormatWindowRect(const WindowRect& rect)
{
    return std::to_string(rect.left) + ' ' + std::to_string(rect.top) + ' ' + std::to_string(rect.right) + ' ' +
           std::to_string(rect.bottom);
}

bool IsPlacementUsable(const WindowRect& rect, const std::vector<WindowRect>& screens)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    for (const WindowRect& screen : screens) {
        if (rect.right > screen.left && rect.left < screen.right && rect.bottom > screen.top && rect.top < screen.bottom)
            return true;
    }
    return false;
}

namespace {

long long Overlap(int a0, int a1, int b0, int b1)
{
    return std::max(0LL, static_cast<long long>(std::min(a1, b1)) - std::max(a0, b0));
}

// How far apart two ranges are; 0 when they touch or overlap.
long long Gap(int a0, int a1, int b0, int b1)
{
    return std::max({0LL, static_cast<long long>(b0) - a1, static_cast<long long>(a0) - b1});
}

// Sizes in a wider type: a stored rectangle may hold any two integers.
long long Extent(int from, int to)
{
    return static_cast<long long>(to) - from;
}

bool TitleBarOn(const WindowRect& rect, const WindowRect& screen)
{
    return rect.top >= screen.top && static_cast<long long>(rect.top) + kTitleBarHeight <= screen.bottom &&
           Overlap(rect.left, rect.right, screen.left, screen.right) >=
               std::min<long long>(kTitleBarGrip, Extent(rect.left, rect.right));
}

}  // namespace

WindowRect KeepTitleBarReachable(const WindowRect& stored, const std::vector<WindowRect>& screens)
{
    if (screens.empty())
        return stored;
    // A window far larger than all the screens together is no placement anyone made (a notice
    // once widened the window to fit a line of a hundred thousand characters, and the size was
    // saved): its backing store alone would take gigabytes. Our bound: twice the screens' extent.
    WindowRect all = screens.front();
    for (const WindowRect& screen : screens)
        all = {std::min(all.left, screen.left), std::min(all.top, screen.top), std::max(all.right, screen.right),
               std::max(all.bottom, screen.bottom)};
    WindowRect rect = stored;
    rect.right = static_cast<int>(rect.left + std::min(Extent(rect.left, rect.right), 2 * Extent(all.left, all.right)));
    rect.bottom = static_cast<int>(rect.top + std::min(Extent(rect.top, rect.bottom), 2 * Extent(all.top, all.bottom)));
    for (const WindowRect& screen : screens) {
        if (TitleBarOn(rect, screen))
            return rect;
    }
    // The screen with the most of the window on it, else the one with the least way to go.
    const WindowRect* best = &screens.front();
    long long bestArea = -1, bestGap = 0;
    for (const WindowRect& screen : screens) {
        const long long area = Overlap(rect.left, rect.right, screen.left, screen.right) *
                               Overlap(rect.top, rect.bottom, screen.top, screen.bottom);
        const long long gap = Gap(rect.left, rect.right, screen.left, screen.right) +
                              Gap(rect.top, rect.bottom, screen.top, screen.bottom);
        if (area > bestArea || (area == 0 && bestArea == 0 && gap < bestGap)) {
            best = &screen;
            bestArea = area;
            bestGap = gap;
        }
    }
    const WindowRect& s = *best;
    const int width = static_cast<int>(std::clamp(Extent(rect.left, rect.right), 0LL, Extent(s.left, s.right)));
    const int height = static_cast<int>(std::clamp(Extent(rect.top, rect.bottom), 0LL, Extent(s.top, s.bottom)));
    const int left = std::clamp(rect.left, s.left, s.right - width);
    const int top = std::clamp(rect.top, s.top, s.bottom - height);
    return {left, top, left + width, top + height};
}
