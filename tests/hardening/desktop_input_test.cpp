// The association written at every start, against what may already lie where it goes: a
// mimeapps.list that is a pipe, a device or gigabytes long is neither read whole nor replaced,
// and start-up goes on at once.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "desktop_association.h"
#include "hardening_fixture.h"

using hardening::ScratchDir;

namespace {

// Points the XDG folders into a scratch folder for one test.
class XdgScratch {
public:
    XdgScratch()
    {
        Save("XDG_DATA_HOME", m_oldData);
        Save("XDG_CONFIG_HOME", m_oldConfig);
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        ::mkdir((m_dir / "data").c_str(), 0700);
        ::mkdir((m_dir / "config").c_str(), 0700);
    }
    ~XdgScratch()
    {
        Restore("XDG_DATA_HOME", m_oldData);
        Restore("XDG_CONFIG_HOME", m_oldConfig);
    }
    std::string Mimeapps() const { return m_dir / "config/mimeapps.list"; }
    std::string Entry() const { return m_dir / ("data/applications/" + std::string(kDocumentTypeFileId)); }

private:
    static void Save(const char* name, std::string& into)
    {
        const char* v = std::getenv(name);
        into = v != nullptr ? std::string("=") + v : std::string();
    }
    static void Restore(const char* name, const std::string& from)
    {
        if (from.empty())
            ::unsetenv(name);
        else
            ::setenv(name, from.c_str() + 1, 1);
    }
    ScratchDir m_dir;
    std::string m_oldData, m_oldConfig;
};

struct OddMimeapps {
    const char* what;
    std::function<bool(const std::string& path)> make;  // false: cannot be made here
};

const OddMimeapps kOddMimeapps[] = {
    {"Fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
    {"LinkToDevZero", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }},
    {"Directory", [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; }},
    {"SparseGigabytes",
     [](const std::string& p) {
         return hardening::WriteText(p, "[Default Applications]\n") && ::truncate(p.c_str(), off_t(6) << 30) == 0;
     }},
};

class OddMimeappsTest : public testing::TestWithParam<OddMimeapps> {};

TEST_P(OddMimeappsTest, IsLeftAloneAndTheEntryIsStillWritten)
{
    XdgScratch xdg;
    if (!GetParam().make(xdg.Mimeapps()))
        GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
    struct stat before {};
    ASSERT_EQ(::lstat(xdg.Mimeapps().c_str(), &before), 0);

    EXPECT_FALSE(RegisterDocumentType("/usr/bin/zorbu", "zorbu", true));

    struct stat after {};
    ASSERT_EQ(::lstat(xdg.Mimeapps().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(hardening::ReadText(xdg.Entry()), BuildDocumentTypeEntry("/usr/bin/zorbu", "zorbu").value_or("?"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddMimeappsTest, testing::ValuesIn(kOddMimeapps),
                         [](const auto& info) { return std::string(info.param.what); });

// An executable path that no entry can hold writes nothing, so the entry of an earlier start
// stays as valid as it was.
TEST(DesktopEntryOnStart, PathNoEntryCanHoldLeavesTheLastGoodEntry)
{
    XdgScratch xdg;
    ASSERT_TRUE(RegisterDocumentType("/usr/bin/zorbu", "zorbu", true));
    const std::string good = hardening::ReadText(xdg.Entry());
    for (const std::string& exe : {std::string("/opt/caf\xE9/zorbu"), std::string("/opt/a\x01" "b/zorbu"),
                                   std::string("relative/zorbu"), std::string()}) {
        EXPECT_FALSE(RegisterDocumentType(exe, "zorbu", true));
        EXPECT_EQ(hardening::ReadText(xdg.Entry()), good);
    }
}

}  // namespace
