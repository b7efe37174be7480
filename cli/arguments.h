// Command-line options of the zorbu-cli commands: each command describes its options in a
// table and gets back the positional arguments and the options given.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct OptionSpec {
    const char* longName;   // without the leading "--"
    char shortName;         // 0 = none
    bool takesValue;
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // by long name; a flag maps to ""

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    // The option's value, or null when it was not given.
    const std::string* Value(const std::string& name) const;
};

// Accepts "--name value", "--name=value", "-n value" and "-nvalue"; "--" ends the options and a
// lone "-" is a positional argument. A repeated option keeps its last value. On failure returns
// nothing and sets error to a message naming the offending argument.
std::optional<ParsedArgs> ParseArguments(const std::vector<std::string>& args,
                                         std::span<const OptionSpec> specs, std::string& error);

// A whole decimal number, optionally signed, that fits the type; nothing else (no spaces, no
// trailing text).
std::optional<std::int64_t> ParseInteger(const std::string& text);

// A number of seconds with up to three decimals, such as "12", "2.5" or "0.125", as whole
// milliseconds; nothing for anything else, or above a billion seconds.
std::optional<std::uint64_t> ParseMilliseconds(const std::string& text);
