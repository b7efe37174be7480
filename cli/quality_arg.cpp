#include "quality_arg.h"


#include "arguments.h"

std::optional<OutputFormat> ParseQualityOption(const std::string& text)
{
    std::optional<std::int64_t> value = ParseInteger(text);
    if (!value)
        return std::nullopt;
    // Huge values are out of range as much as 12 is; they must not wrap into 0..11.
    const bool fits = *value >= 0 && *value < kQualityCount;
    return QualityFormat(fits ? static_cast<int>(*value) : 0);
}

std::string QualityTableText()
{
    std::string text;
    for (int q = 0; q < kQualityCount; ++q) {
        const OutputFormat f = QualityFormat(q);
        text += "  " + std::string(q < 10 ? " " : "") + std::to_string(q) + "  " + std::to_string(f.nRate) +
                " Hz, " + (f.b16Bit ? "16" : "8") + " bit, " + (f.bStereo ? "stereo" : "mono") + "\n";
    }
    return text;
}
