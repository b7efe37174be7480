#include "profile_document.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';  // the parser ends a line at either
}

// Blank and comment lines are what the parser keeps only as the comment of a following entry.
bool IsBlankOrComment(std::string_view line)
{
    std::size_t at = line.find_first_not_of(" \t");
    return at == std::string_view::npos || line[at] == ';' || line[at] == '#';
}

// Where the trailing run of blank and comment lines starts; npos when every line is one.
std::size_t TailStart(std::string_view text)
{
    std::size_t lastContentEnd = std::string_view::npos;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < text.size() && !IsLineBreak(text[lineEnd]))
            ++lineEnd;
        std::size_t next = lineEnd;
        if (next < text.size()) {
            if (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n')
                ++next;
            ++next;
        }
        if (!IsBlankOrComment(text.substr(lineStart, lineEnd - lineStart)))
            lastContentEnd = next;
        lineStart = next;
    }
    return lastContentEnd;
}

// The parser's writer puts two blank lines between sections; one is what such files have. Each
// line break it writes comes as a call of its own, so a third break in a row is a second blank
// line (a value or comment text always comes in between otherwise, even when empty).
class OneBlankLineWriter : public CSimpleIniA::OutputWriter {
public:
    explicit OneBlankLineWriter(std::string& out) : m_out(out) {}
    void Write(const char* text) override
    {
        if (std::string_view(text) == "\n") {
            if (++m_nBreaksInARow > 2)
                return;
        } else {
            m_nBreaksInARow = 0;
        }
        m_out += text;
    }

private:
    std::string& m_out;
    int m_nBreaksInARow = 0;
};

// A line that opens a section name and does not close it is skipped by the parser, which yet
// goes on pointing at that line's text as the current section's name: the next key then lands
// in a section named by the broken line and everything up to that key's '=', and every save
// writes the file back one line longer. A line of blanks in its place is skipped for good.
void BlankUnclosedSectionLines(std::string& text)
{
    // The parser reads past a byte order mark, so the first line starts after it.
    std::size_t lineStart = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < text.size() && !IsLineBreak(text[lineEnd]))
            ++lineEnd;
        std::size_t at = lineStart;
        while (at < lineEnd && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (at < lineEnd && text[at] == '[' &&
            std::find(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(lineEnd),
                      ']') == text.begin() + static_cast<std::ptrdiff_t>(lineEnd))
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(lineStart),
                      text.begin() + static_cast<std::ptrdiff_t>(lineEnd), ' ');
        lineStart = lineEnd + 1;
    }
}

}  // namespace

CProfile::Document::Document()
    : ini(/*a_bIsUtf8=*/false, /*a_bMultiKey=*/true, /*a_bMultiLine=*/false)
{
    // Duplicate keys are kept as they are in the file; the first is the one read, and a write
    // replaces them all. "Key=Value" without blanks is the form the settings were always in.
    ini.SetSpaces(false);
    ini.SetQuotes(false);
    ini.SetAllowKeyOnly(false);
}

std::unique_ptr<CProfile::Document> CProfile::Document::Parse(std::string text)
{
    // The parser works on terminated strings and would stop at the first NUL byte, dropping the
    // rest of the file on the next save; a NUL reads as a blank instead.
    std::replace(text.begin(), text.end(), '\0', ' ');
    BlankUnclosedSectionLines(text);

    auto doc = std::make_unique<Document>();
    std::size_t tailStart = TailStart(text);
    if (tailStart == std::string::npos) {
        doc->head = std::move(text);
        return doc;
    }
    doc->tail = text.substr(tailStart);
    text.resize(tailStart);
    if (doc->ini.LoadData(text) < 0)
        return nullptr;
    return doc;
}

std::string CProfile::Document::Serialize() const
{
    std::string entries;
    OneBlankLineWriter writer(entries);
    ini.Save(writer, /*a_bAddSignature=*/ini.IsUnicode());

    std::string out = head;
    if (!out.empty() && !entries.empty()) {
        if (out.back() != '\n')
            out += '\n';
        if (out.size() < 2 || out[out.size() - 2] != '\n')
            out += '\n';
    }
    out += entries;
    out += tail;
    return out;
}
