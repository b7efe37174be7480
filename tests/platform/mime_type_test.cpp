// The MIME type installed for modules (res/zorbu-mime.xml): the names and signatures it claims,
// held to the engine's list, and what a freedesktop.org MIME database built from it makes of
// real files.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_association.h"
#include "format_table.h"
#include "it_builder.h"
#include "mod_format.h"
#include "module_builder.h"
#include "s3m_builder.h"
#include "settings_test_support.h"
#include "xm_builder.h"

namespace {

using settings_test::ReadFile;
using settings_test::TempFolder;
using settings_test::WriteFile;

using Attributes = std::map<std::string, std::string>;

// The attributes of every element of that name in the XML text.
std::vector<Attributes> Elements(const std::string& xml, const std::string& name)
{
    std::vector<Attributes> found;
    const std::regex element("<" + name + "\\s([^>]*)>");
    const std::regex attribute("([\\w:-]+)=\"([^\"]*)\"");
    for (auto e = std::sregex_iterator(xml.begin(), xml.end(), element); e != std::sregex_iterator(); ++e) {
        const std::string inside = (*e)[1];
        Attributes attributes;
        for (auto a = std::sregex_iterator(inside.begin(), inside.end(), attribute); a != std::sregex_iterator(); ++a)
            attributes[(*a)[1]] = (*a)[2];
        found.push_back(attributes);
    }
    return found;
}

std::string MimeXml()
{
    return ReadFile(ZORBU_SOURCE_DIR "/res/zorbu-mime.xml");
}

// One type's part of the MIME file: from its element to the next type's.
std::string TypeBlock(const std::string& xml, const std::string& type)
{
    const std::size_t start = xml.find("<mime-type type=\"" + type + "\"");
    if (start == std::string::npos)
        return {};
    return xml.substr(start, xml.find("</mime-type>", start) - start);
}

TEST(MimeType, TheTypesAreTheOnesTheDesktopEntriesName)
{
    const std::vector<Attributes> types = Elements(MimeXml(), "mime-type");
    std::string list;
    ASSERT_EQ(types.size(), std::size(kModuleMimeTypes));
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].at("type"), kModuleMimeTypes[i]);
        list += std::string(kModuleMimeTypes[i]) + ";";
    }
    const std::string entry = ReadFile(ZORBU_SOURCE_DIR "/res/zorbu.desktop");
    EXPECT_NE(entry.find("\nMimeType=" + list + "\n"), std::string::npos) << entry;
}

TEST(MimeType, TheDesktopShowsTheTypeByTheDocumentsName)
{
    // The one comment without a language is the name file managers show for these files.
    const std::string xml = MimeXml();
    std::smatch comment;
    ASSERT_TRUE(std::regex_search(xml, comment, std::regex("<comment>([^<]*)</comment>")));
    EXPECT_EQ(comment[1], "Module Document");
}

TEST(MimeType, ClaimsTheUsualNamesWithTheAmigaFormWeighingLess)
{
    std::map<std::string, std::string> weights;
    for (const Attributes& glob : Elements(MimeXml(), "glob"))
        weights[glob.at("pattern")] = glob.count("weight") != 0 ? glob.at("weight") : "";
    EXPECT_EQ(weights, (std::map<std::string, std::string>{{"*.mod", ""},
                                                           {"*.nst", ""},
                                                           {"*.stk", ""},
                                                           {"*.m15", ""},
                                                           {"mod.*", "20"},
                                                           {"*.s3m", ""},
                                                           {"*.xm", ""},
                                                           {"*.it", ""}}));
}

TEST(MimeType, ContentRuleIsExactlyTheSignaturesTheEngineLoads)
{
    std::set<std::string> claimed;
    for (const Attributes& match : Elements(TypeBlock(MimeXml(), "audio/x-mod"), "match")) {
        EXPECT_EQ(match.at("type"), "string");
        EXPECT_EQ(match.at("offset"), std::to_string(modformat::kSignatureOffset));
        EXPECT_TRUE(claimed.insert(match.at("value")).second) << match.at("value") << " twice";
    }
    std::set<std::string> known;
    for (const modformat::Signature& signature : modformat::kSignatures) {
        known.insert(signature.text);
        // The list is the loader's: every signature in it gives its channels.
        EXPECT_EQ(modformat::SignatureChannels(reinterpret_cast<const std::uint8_t*>(signature.text)),
                  signature.channels);
    }
    EXPECT_EQ(claimed, known);
}

// A file of each PC tracker's format, built in code, and the type that claims it.
struct TrackerFile {
    const char* type;
    std::vector<std::uint8_t> bytes;
};

std::vector<TrackerFile> TrackerFiles()
{
    modbuild::S3mBuilder s3m(4);
    s3m.SetOrders({0});
    s3m.SetPatternCount(1);
    xmbuild::XmBuilder xm(4);
    xm.SetOrders({0});
    itbuild::Module it;
    it.orders = {0};
    return {{"audio/x-s3m", s3m.Bytes()}, {"audio/x-xm", xm.Bytes()}, {"audio/x-it", it.Bytes()}};
}

// Each PC tracker's type claims its files by the signature its probe looks for: one match, which
// every file the format's loader takes holds, and which no other format's probe accepts.
TEST(MimeType, TheTrackersContentRulesAreTheSignaturesTheirProbesLookFor)
{
    for (const TrackerFile& file : TrackerFiles()) {
        const std::vector<Attributes> matches = Elements(TypeBlock(MimeXml(), file.type), "match");
        ASSERT_EQ(matches.size(), 1u) << file.type;
        const std::size_t offset = std::stoul(matches[0].at("offset"));
        const std::string& value = matches[0].at("value");
        ASSERT_GE(file.bytes.size(), offset + value.size()) << file.type;
        EXPECT_EQ(std::string(file.bytes.begin() + std::ptrdiff_t(offset),
                              file.bytes.begin() + std::ptrdiff_t(offset + value.size())),
                  value)
            << file.type;
        const tracker::FormatEntry* entry = tracker::FormatOf(file.bytes.data(), file.bytes.size());
        ASSERT_NE(entry, nullptr) << file.type;
        EXPECT_EQ("audio/x-" + [&] {
            std::string name = entry->name;
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return name;
        }(), file.type);
    }
}

// Runs a program with extra environment variables; its standard output, or nothing when it
// could not be run or failed.
std::optional<std::string> RunProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::dup2(fds[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::close(fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

// A rival type for a name the Amiga form also fits, as a source-code type claims mod.rs.
const char* const kRivalXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"text/x-rival\"><comment>rival</comment><glob pattern=\"*.rs\"/></mime-type>\n"
    "</mime-info>\n";

struct FileCase {
    const char* file;
    std::string signature;  // "" = the 15-sample kind; "text", "binary" = not a module at all; a
                            // PC tracker's type: a file of that format
    const char* type;       // what the database says it is
};

const FileCase kFiles[] = {
    {"song.mod", "M.K.", "audio/x-mod"},
    {"SONG.MOD", "M.K.", "audio/x-mod"},
    {"old.nst", "M.K.", "audio/x-mod"},
    {"older.stk", "", "audio/x-mod"},
    {"oldest.m15", "", "audio/x-mod"},
    {"mod.title", "", "audio/x-mod"},
    {"renamed-flt8.bin", "FLT8", "audio/x-mod"},
    {"renamed-6chn", "6CHN", "audio/x-mod"},
    {"renamed-16ch.dat", "16CH", "audio/x-mod"},
    {"renamed-mk.dat", "M.K.", "audio/x-mod"},
    {"mod.rs", "text", "text/x-rival"},
    {"data.dat", "binary", "application/octet-stream"},
    {"fake-17ch.dat", "17CH", "application/octet-stream"},
    {"song.s3m", "audio/x-s3m", "audio/x-s3m"},
    {"renamed-s3m.dat", "audio/x-s3m", "audio/x-s3m"},
    {"song.xm", "audio/x-xm", "audio/x-xm"},
    {"renamed-xm.dat", "audio/x-xm", "audio/x-xm"},
    {"song.it", "audio/x-it", "audio/x-it"},
    {"renamed-it.dat", "audio/x-it", "audio/x-it"},
};

TEST(MimeType, ADatabaseBuiltFromItKnowsModulesByNameAndByContent)
{
    TempFolder folder;
    const std::string data = folder.Path("data");
    std::filesystem::create_directories(data + "/mime/packages");
    std::filesystem::create_directories(folder.Path("files"));
    WriteFile(data + "/mime/packages/zorbu.xml", MimeXml());
    WriteFile(data + "/mime/packages/rival.xml", kRivalXml);
    // Only this folder's types: the machine's own database plays no part.
    const std::map<std::string, std::string> env{{"XDG_DATA_HOME", data},
                                                 {"XDG_DATA_DIRS", folder.Path("none")}};
    if (!RunProgram({"update-mime-database", data + "/mime"}, env))
        GTEST_SKIP() << "update-mime-database (shared-mime-info) is not installed";

    std::vector<std::string> args{"gio", "info", "--attributes=standard::content-type"};
    for (const FileCase& c : kFiles) {
        const std::string path = folder.Path("files/") + c.file;
        if (c.signature == "text") {
            WriteFile(path, std::string(2000, 'x'));
        } else if (c.signature == "binary") {
            WriteFile(path, std::string(2000, '\0'));
        } else if (c.signature.rfind("audio/", 0) == 0) {
            for (const TrackerFile& file : TrackerFiles()) {
                if (file.type == c.signature)
                    WriteFile(path, std::string(file.bytes.begin(), file.bytes.end()));
            }
        } else {
            modbuild::ModuleBuilder m = c.signature.empty() ? modbuild::ModuleBuilder::FifteenSample()
                                                            : modbuild::ModuleBuilder(4);
            if (!c.signature.empty())
                m.SetSignature(c.signature);
            ASSERT_TRUE(m.WriteTo(path));
        }
        args.push_back(path);
    }
    const std::optional<std::string> out = RunProgram(args, env);
    if (!out)
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    const std::regex block("local path: [^\n]*/files/([^\n/]+)\n(?:[^\n]*\n)*?  standard::content-type: ([^\n]+)\n");
    std::map<std::string, std::string> types;
    for (auto b = std::sregex_iterator(out->begin(), out->end(), block); b != std::sregex_iterator(); ++b)
        types[(*b)[1]] = (*b)[2];
    for (const FileCase& c : kFiles)
        EXPECT_EQ(types[c.file], c.type) << c.file;
}

}  // namespace
