// The desktop entry of the document type. The Exec line is read back here by the freedesktop.org
// Desktop Entry rules (string escapes, then quoting, then field codes) and must give the
// executable's path exactly, followed by the file field code.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_association.h"
#include "desktop_entry_reader.h"

namespace {

using namespace std::string_literals;

using desktopentry::ExecArgument;
using desktopentry::SplitExec;

// Key=value lines of the single group, which must come first.
std::map<std::string, std::string> ParseEntry(const std::string& entry)
{
    std::map<std::string, std::string> keys;
    std::size_t start = 0;
    bool first = true;
    while (start < entry.size()) {
        std::size_t end = entry.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "every line ends with a line break";
        std::string line = entry.substr(start, end - start);
        start = end + 1;
        if (first) {
            EXPECT_EQ(line, "[Desktop Entry]");
            first = false;
            continue;
        }
        std::size_t equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << line;
        EXPECT_EQ(keys.count(line.substr(0, equals)), 0u) << "duplicate key " << line;
        keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

struct PathCase {
    const char* name;
    std::string path;
};

const PathCase kPathCases[] = {
    {"Plain", "/usr/bin/zorbu"},
    {"Spaces", "/opt/My Player/zorbu player"},
    {"DoubleQuotes", "/opt/\"quoted\"/zorbu"},
    {"SingleQuotes", "/opt/it's/zorbu"},
    {"Backslashes", "/opt/back\\slash\\\\double/zorbu"},
    {"BackslashBeforeN", "/opt/not\\na newline/zorbu"},
    {"Dollar", "/opt/$HOME/${x}/zorbu"},
    {"Backquotes", "/opt/`id`/zorbu"},
    {"Percent", "/opt/100%/zorbu"},
    {"LooksLikeFieldCodes", "/opt/%f %u %%/zorbu"},
    {"Newline", "/opt/two\nlines/zorbu"},
    {"TabAndCarriageReturn", "/opt/tab\there/cr\rhere/zorbu"},
    {"ShellCharacters", "/opt/a;b&c|d<e>f~g*h?i#j(k)l=m[n]/zorbu"},
    {"LeadingSpaceInAName", "/ lead/zorbu"},
    {"Utf8", "/home/j\xC3\xBCrgen/\xE3\x83\x97\xE3\x83\xAC\xE3\x83\xBC\xE3\x83\xA4/\xF0\x9F\x8E\xB5/zorbu"},
    {"EverythingTogether", "/x/\"$`\\%\n\t 'q'/zorbu"},
};

class DesktopEntryExec : public testing::TestWithParam<PathCase> {};

TEST_P(DesktopEntryExec, ReadsBackAsTheExecutablePathAndTheFileField)
{
    std::optional<std::string> entry = BuildDocumentTypeEntry(GetParam().path, "zorbu");
    ASSERT_TRUE(entry);
    std::map<std::string, std::string> keys = ParseEntry(*entry);
    ASSERT_EQ(keys.count("Exec"), 1u);
    std::optional<std::string> exec = desktopentry::UnescapeString(keys["Exec"]);
    ASSERT_TRUE(exec) << keys["Exec"];
    std::optional<std::vector<ExecArgument>> arguments = SplitExec(*exec);
    ASSERT_TRUE(arguments) << *exec;
    ASSERT_EQ(arguments->size(), 2u) << *exec;
    EXPECT_FALSE((*arguments)[0].isFileField);
    EXPECT_EQ((*arguments)[0].text, GetParam().path);
    EXPECT_TRUE((*arguments)[1].isFileField);
}

INSTANTIATE_TEST_SUITE_P(Rows, DesktopEntryExec, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopEntry, HasTheDocumentTypesKeys)
{
    std::optional<std::string> entry = BuildDocumentTypeEntry("/usr/bin/zorbu", "zorbu");
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry,
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=ZORBU\n"
              "GenericName=Module player\n"
              "GenericName[fr]=Lecteur de modules\n"
              "Comment=Play Amiga tracker modules\n"
              "Comment[fr]=Jouer des modules de tracker Amiga\n"
              "Exec=\"/usr/bin/zorbu\" %f\n"
              "MimeType=audio/x-mod;\n"
              "NoDisplay=true\n"
              "Icon=zorbu\n");
}

TEST(DesktopEntry, QuotingEscapesAreThemselvesStringEscaped)
{
    // A literal '$' is "\\$" in the file and a literal backslash "\\\\", as the Desktop Entry rules
    // spell out; '%' is doubled.
    EXPECT_EQ(QuoteExecArgument("/a/$x\\y%"), "\"/a/\\\\$x\\\\\\\\y%%\"");
    EXPECT_EQ(QuoteExecArgument("/a\nb"), "\"/a\\nb\"");
    EXPECT_EQ(QuoteExecArgument(""), "\"\"");
}

TEST(DesktopEntry, EmptyIconNameLeavesTheIconOut)
{
    std::optional<std::string> entry = BuildDocumentTypeEntry("/usr/bin/zorbu", "");
    ASSERT_TRUE(entry);
    EXPECT_EQ(ParseEntry(*entry).count("Icon"), 0u);
}

TEST(DesktopEntry, IconNameIsStringEscaped)
{
    std::optional<std::string> entry = BuildDocumentTypeEntry("/usr/bin/zorbu", " /icons/a\\b.png");
    ASSERT_TRUE(entry);
    EXPECT_EQ(ParseEntry(*entry)["Icon"], "\\s/icons/a\\\\b.png");
}

struct RefusedCase {
    const char* name;
    std::string path;
    std::string icon;
};

const RefusedCase kRefusedCases[] = {
    {"EmptyPath", "", "zorbu"},
    {"RelativePath", "bin/zorbu", "zorbu"},
    {"BareName", "zorbu", "zorbu"},
    {"InvalidByte", "/opt/\xFF/zorbu", "zorbu"},
    {"Latin1Name", "/home/j\xFCrgen/zorbu", "zorbu"},
    {"TruncatedSequence", "/opt/\xE2\x82", "zorbu"},
    {"OverlongSlash", "/opt/\xC0\xAF/zorbu", "zorbu"},
    {"Surrogate", "/opt/\xED\xA0\x80/zorbu", "zorbu"},
    {"BeyondUnicode", "/opt/\xF4\x90\x80\x80/zorbu", "zorbu"},
    {"ControlCharacter", "/opt/\x01/zorbu", "zorbu"},
    {"Escape", "/opt/\x1B[31m/zorbu", "zorbu"},
    {"Delete", "/opt/\x7F/zorbu", "zorbu"},
    {"NulByte", "/opt/a\0b/zorbu"s, "zorbu"},
    {"IconWithLineBreak", "/usr/bin/zorbu", "zorbu\nExec=evil"},
    {"IconNotUtf8", "/usr/bin/zorbu", "zorbu\xFF"},
};

class DesktopEntryRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(DesktopEntryRefused, GivesNoEntry)
{
    EXPECT_FALSE(BuildDocumentTypeEntry(GetParam().path, GetParam().icon));
}

INSTANTIATE_TEST_SUITE_P(Rows, DesktopEntryRefused, testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
