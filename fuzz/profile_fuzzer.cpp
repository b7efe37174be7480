// Fuzz target: arbitrary bytes as the settings file.
//
// The file is loaded, the program's own keys are read the way the main frame and the recent-file
// list read them (the window rectangle through its parser), the program's keys are written with
// values taken from the input (line breaks, NUL bytes, blanks and over-long text included), and
// the file is saved and read back. Every key the program did not write must read back as it did
// before the save, and every key it wrote as it was written: a save never loses a user's setting.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "profile.h"
#include "window_placement.h"

namespace {

// What a read returns for a key that is not there: no file can hold it as a value.
const std::string kAbsent = std::string("\x01") + "absent";

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// A private folder for the settings file, made once per process.
const std::string& SettingsPath()
{
    static const std::string path = [] {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/zorbu-profile-fuzz-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        Require(::mkdtemp(buf.data()) != nullptr, "mkdtemp");
        static std::string folder = buf.data();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return folder + "/zorbu.INI";
    }();
    return path;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd >= 0, "open for writing");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        Require(n > 0, "write");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string ReadAll(const std::string& path)
{
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Require(f != nullptr, "reopen");
    for (int c; (c = std::fgetc(f)) != EOF;)
        out += static_cast<char>(c);
    std::fclose(f);
    return out;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

// Every section and key name the text could hold, by a reading of its own: "[name]" lines and
// the part before '=' of other lines. Some are not keys at all; they then read as absent both
// before and after the save.
std::vector<std::pair<std::string, std::string>> CandidateKeys(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::string section;
    std::size_t at = 0;
    while (at < text.size() && keys.size() < 256) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line = Trim(text.substr(at, end - at));
        at = end + 1;
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            section = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else if (const std::size_t eq = line.find('='); eq != std::string::npos && eq > 0) {
            keys.emplace_back(section, Trim(line.substr(0, eq)));
        }
    }
    return keys;
}

struct Written {
    const char* section;
    const char* key;
};

// The program's own keys, as the main frame and the recent-file list use them.
constexpr Written kStringKeys[] = {
    {"Audio", "Path"}, {"Window", "Position"}, {"Recent File List", "File1"}, {"Recent File List", "File2"},
    {"Recent File List", "File3"}, {"Recent File List", "File4"},
};
constexpr Written kIntKeys[] = {
    {"Audio", "Quality"}, {"Audio", "Loop"}, {"Window", "RunMaximized"}, {"Window", "ToolBar"},
};

bool IsWritten(const std::string& section, const std::string& key)
{
    for (const Written& w : kStringKeys)
        if (Lower(section) == Lower(w.section) && Lower(key) == Lower(w.key))
            return true;
    for (const Written& w : kIntKeys)
        if (Lower(section) == Lower(w.section) && Lower(key) == Lower(w.key))
            return true;
    return false;
}

// How a stored value reads back: without blanks at its ends, at most 259 characters; a value no
// line can hold removes the key.
bool Storable(const std::string& v)
{
    return v.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}
std::string ReadBack(const std::string& v)
{
    std::string t = Trim(v);
    if (t.size() > CProfile::kMaxValueChars)
        t.resize(CProfile::kMaxValueChars);
    return t;
}

// The value to write to each key, cut from the input.
std::string Slice(const std::uint8_t* data, std::size_t size, std::size_t index)
{
    if (size == 0)
        return {};
    const std::size_t start = (index * 7919u) % size;
    const std::size_t length = std::min<std::size_t>(size - start, 1 + (data[start] % 64) * (index + 1) * 3);
    return std::string(reinterpret_cast<const char*>(data + start), length);
}

void CheckReads(const CProfile& profile)
{
    for (const Written& w : kIntKeys) {
        const int a = profile.GetInt(w.section, w.key, -1);
        const int b = profile.GetInt(w.section, w.key, -2);
        Require((a == -1 && b == -2) || (a == b && a >= 0), "an integer is its default only when absent, else >= 0");
    }
    for (const Written& w : kStringKeys)
        Require(profile.GetString(w.section, w.key, "").size() <= CProfile::kMaxValueChars, "values of 259 at most");
    if (std::optional<WindowRect> rect = ParseWindowRect(profile.GetString("Window", "Position", "0 0 0 0"))) {
        const std::vector<WindowRect> screens{{0, 0, 1920, 1080}, {1920, -200, 3200, 824}};
        if (IsPlacementUsable(*rect, screens)) {
            const WindowRect placed = KeepTitleBarReachable(*rect, screens);
            Require(KeepTitleBarReachable(placed, screens) == placed, "a placed window's title bar is in reach");
        }
        Require(ParseWindowRect(FormatWindowRect(*rect)) == rect, "a rectangle survives its own format");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = SettingsPath();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    WriteFile(path, data, size);

    CProfile before(path);
    Require(before.Load(), "a regular settings file loads");
    CheckReads(before);

    const auto candidates = CandidateKeys(text);
    std::vector<std::string> foreign;
    for (const auto& [section, key] : candidates)
        foreign.push_back(before.GetString(section, key, kAbsent));

    CProfile writer(path);
    Require(writer.Load(), "a regular settings file loads");
    std::vector<std::string> strings;
    std::size_t slice = 0;
    for (const Written& w : kStringKeys) {
        strings.push_back(Slice(data, size, slice++));
        writer.WriteString(w.section, w.key, strings.back());
    }
    std::vector<int> ints;
    for (const Written& w : kIntKeys) {
        const std::string s = Slice(data, size, slice++);
        std::uint32_t h = 0;
        for (char c : s)
            h = h * 31u + static_cast<unsigned char>(c);
        const int v = static_cast<int>(h);  // any int, negative ones too
        ints.push_back(v);
        writer.WriteInt(w.section, w.key, v);
    }
    Require(writer.Save(), "a save into a writable folder succeeds");

    CProfile after(path);
    Require(after.Load(), "the saved file loads");
    CheckReads(after);
    for (std::size_t i = 0; i < std::size(kStringKeys); ++i) {
        const std::string& v = strings[i];
        const std::string got = after.GetString(kStringKeys[i].section, kStringKeys[i].key, kAbsent);
        if (Storable(v))
            Require(got == ReadBack(v), "a written string reads back");
        else
            Require(got == kAbsent, "a string no line can hold removes its key");
    }
    for (std::size_t i = 0; i < std::size(kIntKeys); ++i) {
        Require(after.GetString(kIntKeys[i].section, kIntKeys[i].key, "") == std::to_string(ints[i]),
                "a written integer is stored as decimal text");
        Require(after.GetInt(kIntKeys[i].section, kIntKeys[i].key, -1) == (ints[i] < 0 ? 0 : ints[i]),
                "a written integer reads back");
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto& [section, key] = candidates[i];
        if (IsWritten(section, key))
            continue;
        Require(after.GetString(section, key, kAbsent) == foreign[i], "a key of someone else's survives a save");
    }

    // Saving with nothing new settles: line breaks and blank lines may be tidied by the first
    // such saves, but then the file stays as it is, so repeated runs never make it grow.
    std::string previous = ReadAll(path);
    for (int round = 0; round < 4; ++round) {
        CProfile again(path);
        Require(again.Load(), "the saved file loads");
        Require(again.Save(), "a save without changes succeeds");
        const std::string now = ReadAll(path);
        if (round == 3)
            Require(now == previous, "saves without changes settle");
        previous = now;
    }
    return 0;
}
