// M3U and M3U8 playlists: a path, or a file: URL, a line; lines that start with '#' (#EXTM3U,
// #EXTINF) and blank lines say nothing of the files. A relative path is taken from the list's
// own folder, so that a list beside its modules goes wherever they go. Paths are the file
// system's bytes: an M3U8 is UTF-8, an M3U whatever the names were.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether the name is a playlist's: it ends in .m3u or .m3u8, in any case.
bool IsPlaylistName(std::string_view path);

// The entries of the list at `path`, absolute, in order; nothing when it cannot be read (and
// `error` says why). A list of no entries is an empty one.
std::optional<std::vector<std::string>> ReadPlaylist(const std::string& path, std::string& error);

// The entries of a list's text, as read from a list in `listFolder`.
std::vector<std::string> PlaylistEntries(std::string_view text, const std::string& listFolder);

// An M3U8 list of the paths (absolute) for a list in `listFolder`: a path within that folder,
// or below it, is written relative to it; any other stays absolute. A name with a line break in
// it cannot be a line of the list and is left out.
std::string PlaylistText(const std::vector<std::string>& paths, const std::string& listFolder);
