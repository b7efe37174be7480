#include "playlist_args.h"

#include <optional>

#include "playlist.h"

std::vector<std::string> ExpandPlaylists(const std::vector<std::string>& paths)
{
    std::vector<std::string> expanded;
    for (const std::string& path : paths) {
        std::string error;
        const std::optional<std::vector<std::string>> entries
            = IsPlaylistName(path) ? ReadPlaylist(path, error) : std::nullopt;
        if (entries)
            expanded.insert(expanded.end(), entries->begin(), entries->end());
        else
            expanded.push_back(path);
    }
    return expanded;
}
