#include "terminal_status.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRowsPerOrder = 64;
constexpr int kMinBar = 10;
constexpr int kMaxBar = 60;

}  // namespace

std::string FormatClock(std::uint64_t seconds)
{
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string FormatStatus(const PlayStatus& s, int width)
{
    const int orders = s.nPositionEnd / kRowsPerOrder;
    const int position = std::clamp(s.nPosition, 0, std::max(0, s.nPositionEnd - 1));
    char head[128];
    std::snprintf(head, sizeof head, "%s %s / %s  order %3d/%d  row %2d  ", s.bPlaying ? "playing" : "stopped",
                  FormatClock(s.nPlayedMs / 1000).c_str(), FormatClock(s.nDurationS).c_str(),
                  position / kRowsPerOrder, orders, position % kRowsPerOrder);
    std::string line = head;
    const int room = width - static_cast<int>(line.size()) - 2;
    if (room < kMinBar)
        return line.substr(0, static_cast<std::size_t>(std::max(0, width)));
    const int bar = std::min(room, kMaxBar);
    // Cells filled in proportion to the rows before the one playing; full on the last row.
    const int filled = s.nPositionEnd > 0 ? (position + 1) * bar / s.nPositionEnd : 0;
    line += '[';
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(bar - filled), '-');
    line += ']';
    return line;
}
