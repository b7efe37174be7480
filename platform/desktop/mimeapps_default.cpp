// Naming a default application in a mimeapps.list, line by line, so that every line the user or
// another program wrote stays exactly as it was.
#include "desktop_association.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::string_view kDefaultsGroup = "Default Applications";

struct Line {
    std::string_view content;     // without its line break
    std::string_view terminator;  // "\n", "\r\n" or empty for a last line without one
};

std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t newline = text.find('\n', start);
        if (newline == std::string_view::npos) {
            lines.push_back({text.substr(start), {}});
            break;
        }
        std::size_t contentEnd = newline;
        if (contentEnd > start && text[contentEnd - 1] == '\r')
            --contentEnd;
        lines.push_back({text.substr(start, contentEnd - start), text.substr(contentEnd, newline + 1 - contentEnd)});
        start = newline + 1;
    }
    return lines;
}

std::string_view Trim(std::string_view text, std::string_view blanks = " \t")
{
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> WithDefaultApplication(std::string_view mimeappsText, std::string_view mimeType,
                                                  std::string_view desktopFileId)
{
    const std::vector<Line> lines = SplitLines(mimeappsText);
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t firstHeader = none;  // the first [Default Applications] line
    std::size_t emptyEntry = none;   // a "type=" line without an application, to fill in
    bool inDefaults = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view text = Trim(lines[i].content);
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[') {
            inDefaults = text.back() == ']' && text.substr(1, text.size() - 2) == kDefaultsGroup;
            if (inDefaults && firstHeader == none)
                firstHeader = i;
            continue;
        }
        std::size_t equals = text.find('=');
        if (!inDefaults || equals == std::string_view::npos ||
            !EqualsIgnoringAsciiCase(Trim(text.substr(0, equals)), mimeType))
            continue;
        if (!Trim(text.substr(equals + 1), " \t;").empty())
            return std::nullopt;  // the user's choice stands
        if (emptyEntry == none)
            emptyEntry = i;
    }

    const std::string entry = std::string(mimeType) + "=" + std::string(desktopFileId) + ";";
    std::string out;
    out.reserve(mimeappsText.size() + entry.size() + kDefaultsGroup.size() + 8);
    auto appendLine = [&out](std::string_view content, std::string_view terminator) {
        out += content;
        out += terminator.empty() ? std::string_view("\n") : terminator;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == emptyEntry) {
            appendLine(entry, lines[i].terminator);
            continue;
        }
        if (i == firstHeader && emptyEntry == none) {
            appendLine(lines[i].content, lines[i].terminator);
            appendLine(entry, lines[i].terminator);
            continue;
        }
        out += lines[i].content;
        out += lines[i].terminator;
    }
    if (firstHeader == none) {
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        if (!out.empty() && out.compare(out.size() - std::min<std::size_t>(out.size(), 2), 2, "\n\n") != 0)
            out += '\n';  // a blank line between groups, as the file's writers put it
        out += "[" + std::string(kDefaultsGroup) + "]\n" + entry + "\n";
    }
    return out;
}
