// The association of module files with the player on a freedesktop.org desktop: a desktop entry
// for the document type, and the player as the default application for the module MIME type
// when the user has chosen none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kDocumentTypeFileId = "ZORBU.Document.desktop";
inline constexpr std::string_view kModuleMimeType = "audio/x-mod";  // shared-mime-info's *.mod

// The entry an install brings: in <prefix>/share/applications, beside <prefix>/bin.
inline constexpr std::string_view kInstalledFileId = "zorbu.desktop";

// Writes $XDG_DATA_HOME/applications/ZORBU.Document.desktop (the file is replaced in one step,
// and left alone when it already says the same), then, with makeDefault, names it the default
// for audio/x-mod as MakeDefaultIfNone does. False, without a message and without throwing, when
// anything cannot be written or when exePath cannot be put in an entry (see
// BuildDocumentTypeEntry).
bool RegisterDocumentType(const std::string& exePath, const std::string& iconName, bool makeDefault);

// Names the desktop entry the default for audio/x-mod in $XDG_CONFIG_HOME/mimeapps.list if that
// file gives no default for the type yet; true when it does now (or did). A mimeapps.list that
// exists but cannot be read is never replaced. Never throws.
bool MakeDefaultIfNone(std::string_view desktopFileId);

// The text of the desktop entry. Nothing when exePath is not an absolute path in valid UTF-8
// free of control characters other than tab, line feed and carriage return (desktop entries
// are UTF-8 text; those three have escapes), or when iconName (which may be empty: no icon)
// is not valid UTF-8 free of control characters.
std::optional<std::string> BuildDocumentTypeEntry(const std::string& exePath, const std::string& iconName);

// One argument of an Exec value, in its final form in the file: quoted, with the quoting escapes,
// '%' doubled and the string escapes of the value type applied. Nothing for text that cannot be
// represented (see above).
std::optional<std::string> QuoteExecArgument(std::string_view argument);

// mimeappsText with desktopFileId as the default application of mimeType in
// [Default Applications]; every other line is kept as it is. Nothing when the text already names
// a default for the type (a key for it with a non-empty value, its case ignored).
std::optional<std::string> WithDefaultApplication(std::string_view mimeappsText, std::string_view mimeType,
                                                  std::string_view desktopFileId);
