#include "window_placement.h"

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

bool IsPlacementUsable(const WindowRect& rect, int screenWidth, int screenHeight)
{
    return rect.right > rect.left && rect.top < rect.bottom && rect.right > 0 && rect.left < screenWidth &&
           rect.bottom > 0 && rect.top < screenHeight;
}
