// The program's texts: window title parts and the command strings, whose part before the newline
// is the status prompt and whose part after it the tool tip.
#pragma once

#include <QString>

namespace strings {

inline constexpr char kAppTitle[] = "ZORBU";  // also the product name in every text; never translated

// In the user's language (see translations.h).
QString Untitled();  // the title of a document with no file
QString IdleMessage();
QString FailedToCreateEmptyDocument();

// Prompt and tool tip of a command, in the user's language; empty for a command without a string.
QString CommandPrompt(int commandId);
QString CommandToolTip(int commandId);

}  // namespace strings
