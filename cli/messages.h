// Diagnostics on standard error: one line each, "zorbu-cli: SUBJECT: CAUSE".
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kProgramName = "zorbu-cli";

// subject is usually a file name ("-" for standard output); it may be empty.
void PrintError(std::string_view subject, std::string_view cause);

// A usage error also points at the help, as the user may not know the right form.
void PrintUsageError(std::string_view command, std::string_view cause);

// A status line at the foot of standard error when that is a terminal (nothing otherwise):
// redrawn in place, and kept beneath the lines printed above while it shows. Safe to call from
// several threads, as are the two above.
void ShowStatusLine(std::string_view text);
// Leaves the status line as it stands, ending it, so that what follows starts below it.
void EndStatusLine();

// strerror as a std::string, for the causes above.
std::string OsErrorText(int osError);
