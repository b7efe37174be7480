// Zxx: the MIDI macros, as far as they reach the sound: those that set the resonant filter's
// cutoff ("F0F000..") or resonance ("F0F001.."), to the parameter (z) or a fixed value.
#include <cctype>
#include <string_view>

#include "it2_player.h"

namespace it2 {

namespace {

// Impulse Tracker's default configuration: SF0 sets the cutoff from Z00..Z7F; Z80..Z8F set the
// resonance in 16 steps.
std::string_view DefaultMacro(std::uint8_t param, std::uint8_t activeMacro, char (&fixed)[9])
{
    if (param < 0x80)
        return activeMacro == 0 ? "F0F000z" : "";
    if (param >= 0x90)
        return "";
    const char* hex = "0123456789ABCDEF";
    const std::uint32_t value = (param & 0xF) * 8;
    std::string_view base = "F0F001";
    for (std::size_t i = 0; i < base.size(); ++i)
        fixed[i] = base[i];
    fixed[6] = hex[value >> 4];
    fixed[7] = hex[value & 0xF];
    fixed[8] = 0;
    return {fixed, 8};
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

}  // namespace

void Player::Macro(std::uint32_t channel, std::uint8_t param)
{
    ChannelState& ch = m_channels[channel];
    char fixed[9];
    std::string_view macro;
    if (m_song->midiMacros.empty())
        macro = DefaultMacro(param, ch.activeMacro, fixed);
    else
        macro = param < 0x80 ? m_song->midiMacros[ch.activeMacro] : m_song->midiMacros[16 + (param & 0x7F)];
    // The macro's characters without spaces: "F0F0", the controller (00 cutoff, 01 resonance), a value.
    char text[16];
    std::size_t length = 0;
    for (char c : macro) {
        if (c != ' ' && length < sizeof text)
            text[length++] = char(std::toupper(static_cast<unsigned char>(c)));
    }
    if (length < 7 || std::string_view(text, 4) != "F0F0")
        return;
    const int controller = HexDigit(text[4]) * 16 + HexDigit(text[5]);
    std::int32_t value = -1;
    if (text[6] == 'Z')
        value = param & 0x7F;
    else if (length >= 8 && HexDigit(text[6]) >= 0 && HexDigit(text[7]) >= 0)
        value = std::min(127, HexDigit(text[6]) * 16 + HexDigit(text[7]));
    if (value < 0)
        return;
    if (controller == 0)
        ch.cutoff = std::uint8_t(value);
    else if (controller == 1)
        ch.resonance = std::uint8_t(value);
}

}  // namespace it2
