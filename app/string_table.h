// The program's texts: window title parts and the command strings, whose part before the newline
// is the status prompt and whose part after it the tool tip.
#pragma once

#include <QString>

namespace strings {

inline constexpr char kAppTitle[] = "ZORBU";          // also the product name in every text
inline constexpr char kUntitled[] = "Untitled";       // the title of a document with no file
inline constexpr char kIdleMessage[] = "Ready";
inline constexpr char kFailedToCreateEmptyDocument[] = "Failed to create empty document.";

// Prompt and tool tip of a command; empty for a command without a string.
QString CommandPrompt(int commandId);
QString CommandToolTip(int commandId);

}  // namespace strings
