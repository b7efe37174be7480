// The --quality option shared by the commands that produce sound.
#pragma once

#include <optional>
#include <string>

#include "quality.h"

// A whole number picks the output format as the player's setting does: 0..11, and any other
// number counts as 0. Text that is not a whole number gives nothing (a usage error).
std::optional<OutputFormat> ParseQualityOption(const std::string& text);

// The text for --help: the twelve formats by index.
std::string QualityTableText();
