#include "terminal_status.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>

namespace {

constexpr int kRowsPerOrder = 64;
constexpr int kMinBar = 10;
constexpr int kMaxBar = 60;
constexpr int kLevelCells = 4;  // columns of a channel's level bar, at most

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
    if (s.nVolume < 100)
        line += "vol " + std::to_string(s.nVolume) + " %  ";
    const int channels = static_cast<int>(std::min<std::uint32_t>(s.nChannels, std::size(s.levels)));
    // The place bar keeps its least width; the level bars take what is left, up to their own.
    const int room = width - static_cast<int>(line.size()) - 2 - kMinBar - 2;
    for (int cells = kLevelCells; cells >= 1 && channels > 0; --cells) {
        if (channels * (cells + 1) > room)
            continue;
        for (int c = 0; c < channels; ++c) {
            const int lit = static_cast<int>(std::lround(std::clamp(s.levels[c], 0.0, 1.0) * cells));
            line.append(static_cast<std::size_t>(lit), '#');
            line.append(static_cast<std::size_t>(cells - lit), '-');
            line += ' ';
        }
        line += ' ';
        break;
    }
    const int left = width - static_cast<int>(line.size()) - 2;
    if (left < kMinBar)
        return line.substr(0, static_cast<std::size_t>(std::max(0, width)));
    const int bar = std::min(left, kMaxBar);
    // Cells filled in proportion to the rows before the one playing; full on the last row.
    const int filled = s.nPositionEnd > 0 ? (position + 1) * bar / s.nPositionEnd : 0;
    line += '[';
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(bar - filled), '-');
    line += ']';
    return line;
}
