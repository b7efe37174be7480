/*
 * Turns playlist text into file paths and file paths back into playlist text. Reading loads the
 * whole file, cuts it into lines, drops blank and '#' lines, undoes URL escapes and joins relative
 * paths to the list's folder. Writing goes the other way, shortening paths inside that folder. The
 * only file touched is the list itself: the paths are worked on as text, so an entry may name a
 * file that does not exist.
 */
#include "playlist.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr std::string_view kFileUrl = "file://";

// Only `text` is lowered, so `end` must be given in lower case.
bool EndsWithIgnoringCase(std::string_view text, std::string_view end)
{
    if (text.size() < end.size())
        return false;
    const std::string_view tail = text.substr(text.size() - end.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != end[i])
            return false;
    }
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A file: URL's path, its %XX escapes undone.
std::string UrlPath(std::string_view url)
{
    // The caller has already matched the prefix; without it, substr could throw on a short string.
    std::string_view rest = url.substr(kFileUrl.size());
    // file://host/path: only the local host's files are ours.
    if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos)
        rest = rest.substr(slash);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A '%' without two hex digits after it stays as it is. "%41" gives 4 * 16 + 1 = 65, an
        // 'A'.
        if (rest[i] == '%' && i + 2 < rest.size() && HexDigit(rest[i + 1]) >= 0 && HexDigit(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexDigit(rest[i + 1]) * 16 + HexDigit(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

std::string_view Trimmed(std::string_view line)
{
    // Lines are split at '\n' alone, so a CRLF file leaves a '\r' here.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

} // namespace

bool IsPlaylistName(std::string_view path)
{
    return EndsWithIgnoringCase(path, ".m3u") || EndsWithIgnoringCase(path, ".m3u8");
}

std::vector<std::string> PlaylistEntries(std::string_view text, const std::string& listFolder)
{
    // A byte-order mark before the first line is the encoding's, not the path's.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        // The last line may lack a break: npos + 1 wraps to 0, which would read the same text
        // forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        std::filesystem::path path(line.substr(0, kFileUrl.size()) == kFileUrl ? UrlPath(line) : std::string(line));
        if (path.is_relative())
            path = std::filesystem::path(listFolder) / path;
        // "/m/a/../x.mod" becomes "/m/x.mod" by text alone; symbolic links are not followed.
        entries.push_back(path.lexically_normal().string());
    }
    return entries;
}

std::optional<std::vector<std::string>> ReadPlaylist(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file sets the fail bit on `text`, not on `file`, so it gives an empty list rather
    // than an error.
    if (file.bad()) {
        error = "cannot read the list";
        return std::nullopt;
    }
    return PlaylistEntries(text.str(), std::filesystem::path(path).parent_path().string());
}

std::string PlaylistText(const std::vector<std::string>& paths, const std::string& listFolder)
{
    const std::filesystem::path folder = std::filesystem::path(listFolder).lexically_normal();
    std::string text = "#EXTM3U\n";
    for (const std::string& entry : paths) {
        // A line cannot hold a line break: such a name cannot go into a list.
        if (entry.find_first_of("\r\n") != std::string::npos)
            continue;
        const std::filesystem::path relative = std::filesystem::path(entry).lexically_relative(folder);
        // With folder "/m", "/m/a/x.mod" gives "a/x.mod", while "/n/x.mod" gives "../n/x.mod" and
        // stays absolute. An empty result means that no relative path exists.
        const bool within = !relative.empty() && *relative.begin() != "..";
        // A name that starts with '#' would read as a comment: written as a path from here.
        std::string line = within ? relative.string() : entry;
        if (!line.empty() && line.front() == '#')
            line = "./" + line;
        text += line + "\n";
    }
    return text;
}
