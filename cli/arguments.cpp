#include "arguments.h"

#include <charconv>

const std::string* ParsedArgs::Value(const std::string& name) const
{
    auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
}

namespace {

const OptionSpec* FindLong(std::span<const OptionSpec> specs, const std::string& name)
{
    for (const OptionSpec& spec : specs) {
        if (name == spec.longName)
            return &spec;
    }
    return nullptr;
}

const OptionSpec* FindShort(std::span<const OptionSpec> specs, char name)
{
    for (const OptionSpec& spec : specs) {
        if (spec.shortName != 0 && spec.shortName == name)
            return &spec;
    }
    return nullptr;
}

}  // namespace

std::optional<ParsedArgs> ParseArguments(const std::vector<std::string>& args,
                                         std::span<const OptionSpec> specs, std::string& error)
{
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        const OptionSpec* spec = nullptr;
        std::optional<std::string> inlineValue;
        if (arg[1] == '-') {
            std::string name = arg.substr(2);
            if (auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
            spec = FindLong(specs, name);
        } else {
            spec = FindShort(specs, arg[1]);
            if (spec != nullptr && arg.size() > 2) {
                if (!spec->takesValue) {
                    error = "unknown option '" + arg + "'";
                    return std::nullopt;
                }
                inlineValue = arg.substr(2);
            }
        }
        if (spec == nullptr) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }

        const std::string display = std::string("--") + spec->longName;
        if (!spec->takesValue) {
            if (inlineValue) {
                error = "option '" + display + "' takes no value";
                return std::nullopt;
            }
            parsed.options[spec->longName] = "";
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = "option '" + display + "' needs a value";
                return std::nullopt;
            }
            inlineValue = args[++i];
        }
        parsed.options[spec->longName] = *inlineValue;
    }
    return parsed;
}

std::optional<std::int64_t> ParseInteger(const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-')
        ++first;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

namespace {

constexpr std::uint64_t kMaxWholeSeconds = 1000000000;  // keeps seconds x rate within 64 bits

}  // namespace

std::optional<std::uint64_t> ParseMilliseconds(const std::string& text)
{
    const std::size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    auto digitsOnly = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    if (whole.empty() || !digitsOnly(whole) || !digitsOnly(fraction) || fraction.size() > 3 ||
        (dot != std::string::npos && fraction.empty()) || whole.size() > 10)
        return std::nullopt;
    const std::uint64_t seconds = std::stoull(whole);
    if (seconds > kMaxWholeSeconds)
        return std::nullopt;
    fraction.resize(3, '0');
    return seconds * 1000 + std::stoull(fraction);
}
