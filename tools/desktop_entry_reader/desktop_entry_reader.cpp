#include "desktop_entry_reader.h"

namespace desktopentry {

namespace {

// Characters an unquoted argument must not hold.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters that must be escaped with a backslash inside quotes.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

}  // namespace

std::optional<std::string> UnescapeString(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::optional<std::vector<ExecArgument>> SplitExec(std::string_view exec)
{
    std::vector<ExecArgument> arguments;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string raw;
        const bool quoted = exec[i] == '"';
        if (quoted) {
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;  // unterminated
                const char c = exec[i];
                if (c == '"')
                    break;
                if (c == '\\') {
                    if (++i == exec.size() || kEscapedInQuotes.find(exec[i]) == std::string_view::npos)
                        return std::nullopt;
                } else if (c == '`' || c == '$') {
                    return std::nullopt;
                }
                raw += exec[i];
            }
            ++i;
            if (i < exec.size() && exec[i] != ' ')
                return std::nullopt;
        } else {
            for (; i < exec.size() && exec[i] != ' '; ++i) {
                if (kReserved.find(exec[i]) != std::string_view::npos)
                    return std::nullopt;  // must have been quoted
                raw += exec[i];
            }
        }
        ExecArgument argument;
        if (raw == "%f" && !quoted) {
            argument.isFileField = true;
        } else {
            for (std::size_t k = 0; k < raw.size(); ++k) {
                if (raw[k] != '%') {
                    argument.text += raw[k];
                    continue;
                }
                if (k + 1 >= raw.size() || raw[k + 1] != '%')
                    return std::nullopt;
                argument.text += '%';
                ++k;
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

}  // namespace desktopentry
