// The file class: what opens, what reading at the end gives, and which failures raise.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file.h"

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string templ = testing::TempDir() + "zorbu-file-XXXXXX";
        m_path = mkdtemp(templ.data());
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    const std::string& Root() const { return m_path; }

private:
    std::string m_path;
};

TEST(FileOpen, RefusesWhatIsNotARegularFile)
{
    TempDir dir;
    std::string fifo = dir.Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {dir.Path("missing.mod"), ENOENT},
        {dir.Root(), EISDIR},
        {fifo, ENODEV},  // a pipe without a writer must not block the open
        {"/dev/zero", ENODEV},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        CFile f;
        EXPECT_FALSE(f.Open(c.path.c_str(), CFile::modeRead | CFile::typeBinary)) << c.path;
        EXPECT_EQ(f.GetOpenError(), c.error) << c.path;
        EXPECT_FALSE(f.IsOpen()) << c.path;
    }
}

TEST(FileRead, ReturnsFewerBytesAtTheEndWithoutRaising)
{
    TempDir dir;
    std::string path = dir.Write("ten.bin", "0123456789");
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(f.Seek(2, CFile::current), 6u);
    EXPECT_EQ(f.Read(buf, 8), 4u);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(f.Read(buf, 8), 0u);
    // Seeking past the end is allowed; reading there gives nothing.
    EXPECT_EQ(f.Seek(1080, CFile::begin), 1080u);
    EXPECT_EQ(f.Read(buf, 4), 0u);
    // The size does not depend on where reading stands.
    EXPECT_EQ(f.GetLength(), 10u);
    f.Close();
    EXPECT_FALSE(f.IsOpen());
}

TEST(FileSeek, AnOperatingSystemErrorRaisesWithItsCauseAndFile)
{
    TempDir dir;
    std::string path = dir.Write("a.bin", "abc");
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
    try {
        f.Seek(-10, CFile::begin);
        FAIL() << "a seek before the start must raise";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, EINVAL);
        EXPECT_EQ(e.m_strFileName, path);
        EXPECT_EQ(e.m_strOperation, "seek");
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
}

TEST(FileOpen, ReopeningClosesTheFirstFile)
{
    TempDir dir;
    std::string a = dir.Write("a.bin", "aaaa");
    std::string b = dir.Write("b.bin", "bb");
    CFile f;
    ASSERT_TRUE(f.Open(a.c_str(), CFile::modeRead));
    ASSERT_TRUE(f.Open(b.c_str(), CFile::modeRead));
    char buf[4];
    EXPECT_EQ(f.Read(buf, 4), 2u);
    EXPECT_EQ(f.GetFilePath(), b);
}

}  // namespace
