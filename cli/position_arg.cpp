#include "position_arg.h"

#include <cstdint>

#include "arguments.h"

std::optional<SongPosition> ParseStartOption(const std::string& text)
{
    constexpr std::int64_t kRows = CModuleFile::kRowsPerPattern;
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        std::optional<std::int64_t> pos = ParseInteger(text);
        if (!pos || *pos < 0 || *pos > 0xFFFFFFFFll)
            return std::nullopt;
        return static_cast<SongPosition>(*pos);
    }
    std::optional<std::int64_t> order = ParseInteger(text.substr(0, colon));
    std::optional<std::int64_t> row = ParseInteger(text.substr(colon + 1));
    if (!order || !row || *order < 0 || *order >= CModuleFile::kFileOrders || *row < 0 || *row >= kRows)
        return std::nullopt;
    return static_cast<SongPosition>(*order * kRows + *row);
}

std::string StartOptionError(const std::string& text)
{
    return "--start needs a position (order x 64 + row) or ORDER:ROW (order 0-127, row 0-63), not '" + text + "'";
}
