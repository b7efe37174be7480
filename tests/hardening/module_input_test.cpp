// Inputs that are not plain modules, handed to the loader: each must end as a refused load
// (load state 0 with the cause, or 1) or load as a module, never hang, crash or read without
// bound; an operating-system read error must come out as the error it is.
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "hardening_fixture.h"
#include "module_builder.h"
#include "module_checks.h"
#include "module_file.h"

using hardening::ScratchDir;

namespace {

constexpr std::uint32_t kRate = 22050;

std::vector<std::uint8_t> SmallModule(unsigned channels = 4)
{
    modbuild::ModuleBuilder m(channels);
    m.SetTitle("small");
    const int s = m.AddSample(modbuild::Sample::Square("sq", 128, 16).Loop(0, 128));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(s)));
    m.SetOrders({0, 1});
    m.SetCell(1, 10, 0, modbuild::Fx(0xD, 0));
    return m.Bytes();
}

std::vector<std::uint8_t> FifteenSampleModule()
{
    modbuild::ModuleBuilder m = modbuild::ModuleBuilder::FifteenSample();
    const int s = m.AddSample(modbuild::Sample::Ramp("ramp", 100));
    m.SetCell(0, 0, 1, modbuild::Note(300, static_cast<std::uint8_t>(s)));
    m.SetOrders({0});
    return m.Bytes();
}

// Something that is not a regular file, or a name that leads nowhere, and the errno the open
// reports for it.
struct NotAFile {
    const char* what;
    std::function<std::string(const ScratchDir&)> make;
    int error;
};

const NotAFile kNotAFile[] = {
    {"a directory", [](const ScratchDir& d) { ::mkdir((d / "dir.mod").c_str(), 0755); return d / "dir.mod"; }, EISDIR},
    {"a FIFO without a writer",
     [](const ScratchDir& d) { ::mkfifo((d / "fifo.mod").c_str(), 0644); return d / "fifo.mod"; }, ENODEV},
    {"the character device /dev/zero", [](const ScratchDir&) { return std::string("/dev/zero"); }, ENODEV},
    {"the character device /dev/urandom", [](const ScratchDir&) { return std::string("/dev/urandom"); }, ENODEV},
    {"a symbolic link to /dev/zero",
     [](const ScratchDir& d) { hardening::MakeSymlink("/dev/zero", d / "zero.mod"); return d / "zero.mod"; }, ENODEV},
    {"a symbolic link to a directory",
     [](const ScratchDir& d) { hardening::MakeSymlink(d.Path(), d / "up.mod"); return d / "up.mod"; }, EISDIR},
    {"a socket",
     [](const ScratchDir& d) {
         const std::string path = d / "sock.mod";
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
         ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
         ::close(fd);
         return path;
     },
     ENXIO},
    {"a missing file", [](const ScratchDir& d) { return d / "missing.mod"; }, ENOENT},
    {"an empty name", [](const ScratchDir&) { return std::string(); }, ENOENT},
    {"a name below a regular file",
     [](const ScratchDir& d) { hardening::WriteText(d / "plain", "x"); return d / "plain/song.mod"; }, ENOTDIR},
    {"a dangling symbolic link",
     [](const ScratchDir& d) { hardening::MakeSymlink("nowhere.mod", d / "dangling.mod"); return d / "dangling.mod"; }, ENOENT},
    {"a symbolic link loop",
     [](const ScratchDir& d) { hardening::MakeSymlink("loop.mod", d / "loop.mod"); return d / "loop.mod"; }, ELOOP},
    {"a name longer than the system allows",
     [](const ScratchDir& d) { return d / std::string(5000, 'a'); }, ENAMETOOLONG},
    {"a component longer than the system allows",
     [](const ScratchDir& d) { return d / (std::string(300, 'b') + ".mod"); }, ENAMETOOLONG},
};

class NotAFileTest : public testing::TestWithParam<NotAFile> {};

TEST_P(NotAFileTest, IsRefusedAtOpenWithItsCause)
{
    ScratchDir dir;
    const std::string path = GetParam().make(dir);
    CModuleFile module(path.c_str(), kRate, true, true, false);
    EXPECT_EQ(module.m_nLoadState, 0u);
    EXPECT_EQ(module.GetOpenError(), GetParam().error) << std::strerror(module.GetOpenError());
    EXPECT_FALSE(module.IsOpen());
    for (auto* pattern : module.m_pPatterns)
        EXPECT_EQ(pattern, nullptr);
    std::uint8_t buf[64];
    EXPECT_EQ(module.Render(buf, sizeof buf), 0u);
}

INSTANTIATE_TEST_SUITE_P(Inputs, NotAFileTest, testing::ValuesIn(kNotAFile), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(FifoWithWriter, IsRefusedWithoutReadingFromIt)
{
    ScratchDir dir;
    const std::string path = dir / "fifo.mod";
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    // A writer that never writes: a reader that waited for data would block for ever.
    const int writer = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    CModuleFile module(path.c_str(), kRate, false, false, false);
    EXPECT_EQ(module.m_nLoadState, 0u);
    EXPECT_EQ(module.GetOpenError(), ENODEV);
    ::close(writer);
}

TEST(Permissions, FileWithoutReadPermissionIsRefusedWithEacces)
{
    ScratchDir dir;
    const std::string path = dir / "locked.mod";
    ASSERT_TRUE(hardening::WriteBytes(path, SmallModule()));
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // Root reads any file whatever its mode, so the load runs as an ordinary user.
    const int status = hardening::RunUnprivileged([&] {
        CModuleFile module(path.c_str(), kRate, true, true, false);
        return module.m_nLoadState == 0 && module.GetOpenError() == EACCES ? 0 : 1;
    });
    if (status < 0)
        GTEST_SKIP() << "cannot switch to an unprivileged user here";
    EXPECT_EQ(status, 0);
}

TEST(Permissions, FileInAFolderWithoutSearchPermissionIsRefusedWithEacces)
{
    ScratchDir dir;
    ASSERT_EQ(::mkdir((dir / "closed").c_str(), 0755), 0);
    const std::string path = dir / "closed/song.mod";
    ASSERT_TRUE(hardening::WriteBytes(path, SmallModule()));
    ASSERT_EQ(::chmod((dir / "closed").c_str(), 0), 0);
    const int status = hardening::RunUnprivileged([&] {
        CModuleFile module(path.c_str(), kRate, true, true, false);
        return module.m_nLoadState == 0 && module.GetOpenError() == EACCES ? 0 : 1;
    });
    if (status < 0)
        GTEST_SKIP() << "cannot switch to an unprivileged user here";
    EXPECT_EQ(status, 0);
}

TEST(ShortFiles, ZeroByteFileOpensButDoesNotLoad)
{
    ScratchDir dir;
    const std::string path = dir / "empty.mod";
    ASSERT_TRUE(hardening::WriteText(path, ""));
    CModuleFile module(path.c_str(), kRate, true, true, false);
    EXPECT_EQ(module.m_nLoadState, 1u);
    std::uint8_t buf[64];
    EXPECT_EQ(module.Render(buf, sizeof buf), 0u);
    EXPECT_EQ(module.GetSongDuration(), 0u);
}

struct Layout {
    const char* name;
    std::vector<std::uint8_t> (*make)();
};

class TruncationTest : public testing::TestWithParam<Layout> {};

// Every length from 0 bytes to a few patterns past the header.
TEST_P(TruncationTest, EveryCutThroughTheHeaderEndsAsTheLoaderRulesSay)
{
    const std::vector<std::uint8_t> full = GetParam().make();
    ScratchDir dir;
    const std::string path = dir / "cut.mod";
    const std::size_t last = std::min<std::size_t>(full.size(), 1084 + 8 * 256 + 2);
    ASSERT_TRUE(hardening::WriteBytes(path, full));
    int loaded = 0;
    // From the longest cut down, so each one is a truncation of the same file.
    for (std::size_t cut = last + 1; cut-- > 0;) {
        const std::vector<std::uint8_t> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
        CModuleFile module(path.c_str(), 11025, false, cut % 2 == 1, false);
        ASSERT_EQ(module.m_nLoadState, hardening::ExpectedLoadState(bytes)) << "cut at " << cut;
        if (module.m_nLoadState != 2)
            continue;
        ++loaded;
        ASSERT_EQ(hardening::BrokenInvariant(module), "") << "cut at " << cut;
        std::string why;
        ASSERT_TRUE(hardening::PlaysCleanly(module, 1, why)) << "cut at " << cut << ": " << why;
    }
    EXPECT_GT(loaded, 0);  // the cuts reach far enough to load
}

std::vector<std::uint8_t> FourChannels() { return SmallModule(4); }
std::vector<std::uint8_t> EightChannels() { return SmallModule(8); }
std::vector<std::uint8_t> OneChannel() { return SmallModule(1); }

INSTANTIATE_TEST_SUITE_P(Layouts, TruncationTest,
                         testing::Values(Layout{"MK4", FourChannels}, Layout{"CHN8", EightChannels},
                                         Layout{"CHN1", OneChannel}, Layout{"Fifteen", FifteenSampleModule}),
                         [](const auto& info) { return std::string(info.param.name); });

long PeakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A module whose 31 samples each declare the longest length, inside a file of several GiB that
// is almost all hole: the load takes what the headers declare and no more.
TEST(HugeFiles, SparseFileOfSeveralGigabytesLoadsOnlyWhatTheHeadersDeclare)
{
    modbuild::ModuleBuilder m(16);
    for (int k = 0; k < 31; ++k) {
        modbuild::Sample s = modbuild::Sample::Constant("max", 16, 10);
        s.lengthWords = 0xFFFF;
        m.AddSample(s);
    }
    m.SetCell(0, 0, 0, modbuild::Note(428, 1));
    m.SetOrders({0});
    std::vector<std::uint8_t> bytes = m.Bytes();
    bytes.resize(1084 + 16 * 256);  // the header and the pattern; the samples come from the hole

    ScratchDir dir;
    const std::string path = dir / "sparse.mod";
    ASSERT_TRUE(hardening::WriteBytes(path, bytes));
    constexpr off_t kSize = off_t(6) << 30;
    if (::truncate(path.c_str(), kSize) != 0)
        GTEST_SKIP() << "no sparse file of 6 GiB here: " << std::strerror(errno);

    const long before = PeakResidentKiB();
    CModuleFile module(path.c_str(), kRate, true, true, false);
    const long grownKiB = PeakResidentKiB() - before;
    ASSERT_EQ(module.m_nLoadState, 2u);
    EXPECT_EQ(hardening::BrokenInvariant(module), "");
    for (int k = 1; k <= 31; ++k)
        EXPECT_EQ(module.m_Samples[k].nLength, 131070) << "sample " << k;
    // 31 samples of 128 KiB and one pattern are about 4 MiB; reading the file would be 6 GiB.
    EXPECT_LT(grownKiB, 256 * 1024);
    std::string why;
    EXPECT_TRUE(hardening::PlaysCleanly(module, 2, why)) << why;
}

TEST(HugeFiles, SparseFileOfZerosLoadsAsASilentFifteenSampleModule)
{
    ScratchDir dir;
    const std::string path = dir / "zeros.mod";
    ASSERT_TRUE(hardening::WriteText(path, ""));
    if (::truncate(path.c_str(), off_t(5) << 30) != 0)
        GTEST_SKIP() << "no sparse file of 5 GiB here: " << std::strerror(errno);
    CModuleFile module(path.c_str(), kRate, false, false, false);
    // No signature, every order entry 0: one pattern of 4 channels, and all samples empty.
    ASSERT_EQ(module.m_nLoadState, 2u);
    EXPECT_EQ(module.m_nSamples, 15u);
    EXPECT_EQ(module.m_nChannels, 4u);
    EXPECT_EQ(module.GetSongLength(), 127u);
    EXPECT_EQ(hardening::BrokenInvariant(module), "");
    std::string why;
    EXPECT_TRUE(hardening::PlaysCleanly(module, 1, why)) << why;
}

// Another process may cut or rewrite a file while the loader reads it. Whatever mixture of old
// and new bytes the loader sees, it ends in state 1 or 2 and a loaded module is sound.
TEST(ChangingFiles, FileThatShrinksAndChangesWhileItLoadsEndsCleanly)
{
    const std::vector<std::uint8_t> full = SmallModule(8);
    ScratchDir dir;
    const std::string path = dir / "moving.mod";
    ASSERT_TRUE(hardening::WriteBytes(path, full));
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);

    std::atomic<bool> stop{false};
    std::thread vandal([&] {
        std::mt19937 rng(1234);
        std::vector<std::uint8_t> noise(full.size());
        while (!stop.load()) {
            const auto cut = static_cast<off_t>(rng() % (full.size() + 1));
            (void)!::ftruncate(fd, cut);
            for (auto& b : noise)
                b = static_cast<std::uint8_t>(rng());
            const std::size_t at = rng() % full.size();
            const std::size_t n = std::min<std::size_t>(rng() % 2048, full.size() - at);
            (void)!::pwrite(fd, rng() % 2 ? noise.data() : full.data() + at, n, static_cast<off_t>(at));
            if (rng() % 4 == 0)
                (void)!::pwrite(fd, full.data(), full.size(), 0);
        }
    });

    int loaded = 0, refused = 0;
    for (int i = 0; i < 400; ++i) {
        CModuleFile module(path.c_str(), 11025, i % 2 == 0, i % 3 == 0, i % 5 == 0);
        ASSERT_TRUE(module.m_nLoadState == 1 || module.m_nLoadState == 2) << module.m_nLoadState;
        if (module.m_nLoadState == 1) {
            ++refused;
            continue;
        }
        ++loaded;
        ASSERT_EQ(hardening::BrokenInvariant(module), "");
        std::string why;
        ASSERT_TRUE(hardening::PlaysCleanly(module, 1, why)) << why;
    }
    stop = true;
    vandal.join();
    ::close(fd);
    RecordProperty("loaded", loaded);
    RecordProperty("refused", refused);
}

struct TextCase {
    const char* name;
    std::string text;
    std::uint32_t state;
};

std::string Repeat(const std::string& s, std::size_t atLeast)
{
    std::string out;
    while (out.size() < atLeast)
        out += s;
    return out;
}

// Text has no signature, so it is read as the 15-sample layout; its bytes 472..599 are the order
// list. Spaces (32) and digits (48..57) there ask for up to 58 patterns of 1024 bytes.
const TextCase kTexts[] = {
    {"ProseLongEnoughForItsPatterns", Repeat("the quick brown fox jumps over the lazy dog\n", 40000), 2},
    {"ProseTooShortForItsPatterns", Repeat("the quick brown fox jumps over the lazy dog\n", 2000), 1},
    {"ShortLine", "hello, world\n", 1},
    {"LettersOnlyHaveNoPattern", Repeat("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 5000), 1},
    {"IniFile", Repeat("[Audio]\nQuality=4\nLoop=0\nPath=/home/user/mods\n[Window]\nPosition=0 0 0 0\n", 70000), 2},
};

class TextFileTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextFileTest, LoadsAsAFifteenSampleModuleOnlyWhenItReachesItsLastPattern)
{
    ScratchDir dir;
    const std::string path = dir / "notes.txt";
    const std::string& text = GetParam().text;
    ASSERT_TRUE(hardening::WriteText(path, text));
    ASSERT_EQ(hardening::ExpectedLoadState(std::vector<std::uint8_t>(text.begin(), text.end())), GetParam().state);
    CModuleFile module(path.c_str(), 44100, true, true, false);
    ASSERT_EQ(module.m_nLoadState, GetParam().state);
    if (module.m_nLoadState != 2)
        return;
    EXPECT_EQ(module.m_nSamples, 15u);
    EXPECT_EQ(module.m_nChannels, 4u);
    EXPECT_EQ(hardening::BrokenInvariant(module), "");
    EXPECT_LE(module.GetSongDuration(), 128u * 64u * 31u * 78u / 1000u + 1u);
    std::string why;
    EXPECT_TRUE(hardening::PlaysCleanly(module, 3, why)) << why;
}

INSTANTIATE_TEST_SUITE_P(Texts, TextFileTest, testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// /proc/self/mem is a regular file whose reads fail with EIO where nothing is mapped, as at
// offset 1080: a real read error in the middle of a load.
TEST(ReadErrors, OperatingSystemReadErrorLeavesTheLoaderAsCFileException)
{
    const std::string path = "/proc/self/mem";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        GTEST_SKIP() << "no /proc/self/mem here";
    try {
        CModuleFile module(path.c_str(), kRate, true, true, false);
        FAIL() << "the load ended in state " << module.m_nLoadState << " instead of raising";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, EIO);
        EXPECT_EQ(e.m_strOperation, "read");
        EXPECT_EQ(e.m_strFileName, path);
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
}

}  // namespace
