// The desktop entry of the document type, and the quoting of its Exec value by the
// freedesktop.org Desktop Entry rules.
#include "desktop_association.h"

#include "utf8.h"

namespace {

// ASCII control characters; tab, line feed and carriage return only where allowWhiteSpace, as
// they have escapes in string values.
bool HasControlCharacter(std::string_view text, bool allowWhiteSpace)
{
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (allowWhiteSpace && (c == '\t' || c == '\n' || c == '\r'))
            continue;
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

// The escapes of the "string" value type, applied after any quoting of the Exec value.
std::string EscapeStringValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    // A reader drops blanks after the '='.
    if (!out.empty() && out.front() == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

}  // namespace

std::optional<std::string> QuoteExecArgument(std::string_view argument)
{
    if (!IsValidUtf8(argument) || HasControlCharacter(argument, /*allowWhiteSpace=*/true))
        return std::nullopt;
    // Always quoted: simpler than deciding which reserved character forces it, and always valid.
    std::string quoted = "\"";
    for (char c : argument) {
        switch (c) {
        case '"':
        case '`':
        case '$':
        case '\\':
            quoted += '\\';
            quoted += c;
            break;
        case '%':
            quoted += "%%";  // field codes are expanded after the quotes are removed
            break;
        default:
            quoted += c;
            break;
        }
    }
    quoted += '"';
    return EscapeStringValue(quoted);
}

namespace {

// The MimeType value: every type the player plays, each ended by ';'.
std::string MimeTypeList()
{
    std::string list;
    for (const std::string_view type : kModuleMimeTypes)
        list += std::string(type) + ";";
    return list;
}

}  // namespace

std::optional<std::string> BuildDocumentTypeEntry(const std::string& exePath, const std::string& iconName)
{
    if (exePath.empty() || exePath.front() != '/')
        return std::nullopt;
    std::optional<std::string> program = QuoteExecArgument(exePath);
    if (!program)
        return std::nullopt;
    if (!IsValidUtf8(iconName) || HasControlCharacter(iconName, /*allowWhiteSpace=*/false))
        return std::nullopt;

    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        // "Open With" lists the program by these names; the file's id, ZORBU.Document, keeps
        // the document type's own.
        "Name=ZORBU\n"
        "GenericName=Module player\n"
        "GenericName[fr]=Lecteur de modules\n"
        "Comment=Play tracker modules: MOD, S3M, XM and IT\n"
        "Comment[fr]=Jouer des modules de tracker : MOD, S3M, XM et IT\n"
        "Exec=" + *program + " %f\n"
        "MimeType=" + MimeTypeList() + "\n"
        // The document type is a handler, not something to start from a menu.
        "NoDisplay=true\n";
    if (!iconName.empty())
        entry += "Icon=" + EscapeStringValue(iconName) + "\n";
    return entry;
}
