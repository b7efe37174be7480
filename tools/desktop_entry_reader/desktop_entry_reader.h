// A desktop entry read back by the freedesktop.org Desktop Entry rules, for the tests and the
// fuzzer that hold the entry we write to them: a value's string escapes, then Exec's quoting,
// then its field codes. Written apart from the writer, so that the two cannot share a mistake.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktopentry {

// The escapes of the "string" value type; any other backslash sequence is an error.
std::optional<std::string> UnescapeString(std::string_view value);

struct ExecArgument {
    std::string text;
    bool isFileField = false;  // the argument was exactly the %f field code

    bool operator==(const ExecArgument&) const = default;
};

// Splits an unescaped Exec value into arguments, undoing the quoting, then expands the field
// codes: "%%" is a percent sign, "%f" alone and outside quotes the file; any other field code,
// a reserved character outside quotes, or a '"', '`', '$' or '\\' unescaped inside them fails.
std::optional<std::vector<ExecArgument>> SplitExec(std::string_view exec);

}  // namespace desktopentry
