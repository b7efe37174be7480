// Replacing a file in one step: the target is the old file until the new one is complete, and a
// temporary file of ours is told from anything else in a folder, so that the ones a killed
// process left are removed and nothing else is.
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "replacing_file.h"
#include "settings_test_support.h"
#include "temporary_files.h"

namespace {

using settings_test::ReadFile;
using settings_test::TempFolder;

// The stream is a temporary, so it is flushed and closed before the function returns and the text
// can be read at once. A failure to open or write is not reported.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// One write call is made, and a short count is reported as failure just like -1; there is no loop
// for the rest.
bool WriteAll(int fd, const std::string& text)
{
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// A directory iterator gives names in no fixed order, so they are sorted for comparison. Hidden
// names are included, which matters because our temporary files start with a dot.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Expected names hold pids known only at run time, so their order cannot be written down in
// advance: "zorbu.INI.tmp-900" sorts after "zorbu.INI.tmp-1200-0", but "zorbu.INI.tmp-1100" sorts
// before it.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The pid of a process that has ended and been reaped: one no process has now (until reused).
pid_t GonePid()
{
    // The child leaves by _exit so that it neither runs the test program's exit handlers nor
    // flushes copied output buffers. The wait matters too: until it is reaped, an ended child
    // still occupies its pid.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The pid is compared only when bOurs is true; the zeros in the other cases are fillers. The name
// becomes part of the test's name, so it must be unique and made of letters and digits.
struct NameCase {
    const char* name;
    const char* file;
    bool bOurs;
    long pid;
};

class TemporaryName : public testing::TestWithParam<NameCase> { };

TEST_P(TemporaryName, IsToldFromOtherNames)
{
    // Starting from -1, which no case expects, shows up a match that never stores the pid.
    long pid = -1;
    EXPECT_EQ(IsOurTemporaryName(GetParam().file, &pid), GetParam().bOurs);
    if (GetParam().bOurs) {
        EXPECT_EQ(pid, GetParam().pid);
    }
}

// A name of ours is a dot, a target that is not empty, the marker, a pid, a dash and a counter,
// with nothing after it. The last marker counts: ".a.zorbu-tmp-1-2.zorbu-tmp-99-0" gives pid 99
// and target "a.zorbu-tmp-1-2". The twenty-digit pid is too large for a 64-bit long and must be
// rejected, not cut down to some other number.
INSTANTIATE_TEST_SUITE_P(Names, TemporaryName,
    testing::Values(NameCase{"Ours", ".song.wav.zorbu-tmp-123-4", true, 123},
        NameCase{"TargetWithTheMarkerInIt", ".a.zorbu-tmp-1-2.zorbu-tmp-99-0", true, 99},
        NameCase{"NotHidden", "song.wav.zorbu-tmp-123-4", false, 0}, NameCase{"NoTarget", ".zorbu-tmp-123-4", false, 0},
        NameCase{"NoCounter", ".song.wav.zorbu-tmp-123", false, 0},
        NameCase{"PidNotANumber", ".song.wav.zorbu-tmp-12a-4", false, 0},
        NameCase{"TrailingText", ".song.wav.zorbu-tmp-123-4.wav", false, 0},
        NameCase{"EarlierSettingsForm", "zorbu.INI.tmp-123-4", false, 0},
        NameCase{"PidBeyondAnyNumber", ".s.zorbu-tmp-99999999999999999999-1", false, 0}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST(TemporaryName, IsBesideItsTargetAndFitsTheFileSystem)
{
    const std::string shortName = TemporaryNameFor("folder/song.wav");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The temporary file shares its target's folder, which keeps the later rename within one file
    // system.
    EXPECT_EQ(shortName.rfind("folder/.song.wav.zorbu-tmp-", 0), 0u) << shortName;
    EXPECT_NE(TemporaryNameFor("folder/song.wav"), shortName) << "each call gives a fresh name";
    // 254 bytes of two-byte characters and one more: the cut may not split a character.
    const std::string longName = "x" + [] {
        std::string s;
        for (int i = 0; i < 127; ++i)
            s += "\xc3\xa9";
        return s;
    }();
    // The long name has 1 + 127 * 2 = 255 bytes, the usual limit for one name. The dot, marker,
    // pid and counter need room as well, so the target's part has to be shortened.
    const std::string temporary = TemporaryNameFor("/d/" + longName);
    const std::string name = temporary.substr(3);
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(IsOurTemporaryName(name));
    // This takes the part between the leading dot and the marker, which must be a true beginning
    // of the long name.
    const std::string kept = name.substr(1, name.find(".zorbu-tmp-") - 1);
    EXPECT_EQ(longName.compare(0, kept.size(), kept), 0);
    // One "x" and n whole two-byte characters make 1 + 2n bytes, so an even length would mean that
    // half a character was kept.
    EXPECT_EQ(kept.size() % 2, 1u) << "cut inside a character";
}

// Of the seven entries made here, only ".a.wav…" may go at first: its name is ours, its pid is
// gone, it is a regular file and nobody locks it. Each of the others fails one of these
// conditions.
TEST(StaleTemporaryFiles, OnlyThoseNoProcessWritesAreRemoved)
{
    TempFolder folder;
    const std::string gone = std::to_string(GonePid());
    const std::string mine = std::to_string(::getpid());
    const std::string living = std::to_string(::getppid());
    for (const std::string& name : {".a.wav.zorbu-tmp-" + gone + "-0", ".b.wav.zorbu-tmp-" + mine + "-0",
             ".c.wav.zorbu-tmp-" + living + "-0", "d.wav.tmp-" + gone + "-0", std::string("song.wav")})
        WriteText(folder.Path(name), "x");
    // The name fits and the pid is gone, but this is a folder, so it must stay.
    std::filesystem::create_directory(folder.Path(".e.wav.zorbu-tmp-" + gone + "-0"));
    // One whose pid is gone but which is still locked: written from where that pid means nothing.
    const std::string locked = folder.Path(".f.wav.zorbu-tmp-" + gone + "-1");
    WriteText(locked, "x");
    // A flock lock belongs to the open file, not to the process, so the child forked below shares
    // it and it lasts until the last copy of the descriptor is closed.
    const int lockFd = ::open(locked.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
    // The pipe keeps the child, and with it the lock, alive for as long as the test needs. The
    // child also inherits the writing end, so closing ours would not end its read; a byte must be
    // sent.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        char byte;
        (void)!::read(fds[0], &byte, 1); // holds the inherited lock until told
        ::_exit(0);
    }
    ::close(lockFd); // the child's copy keeps the lock

    EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Root()), 1);
    EXPECT_EQ(Names(folder.Root()),
        Sorted(
            {".b.wav.zorbu-tmp-" + mine + "-0", ".c.wav.zorbu-tmp-" + living + "-0", ".e.wav.zorbu-tmp-" + gone + "-0",
                ".f.wav.zorbu-tmp-" + gone + "-1", "d.wav.tmp-" + gone + "-0", "song.wav"}));
    // The byte lets the child exit, and waiting for it makes sure that its descriptor is closed
    // before the next call looks at the lock.
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Root()), 1) << "the lock is gone with its holder";
    // A folder that does not exist counts as nothing removed.
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Root() + "/missing"), 0);
}

// The earlier form is the target's full name followed by ".tmp-", a pid and a counter, without a
// leading dot. The function takes the target's path, not a folder, so only "-3" of the gone pid is
// removed; a living pid, another target and a name without a counter are left.
TEST(StaleTemporaryFiles, OfTheEarlierFormOnlyBesideTheirTarget)
{
    TempFolder folder;
    const std::string gone = std::to_string(GonePid());
    const std::string living = std::to_string(::getppid());
    for (const std::string& name : {"zorbu.INI.tmp-" + gone + "-3", "zorbu.INI.tmp-" + living + "-0",
             "other.INI.tmp-" + gone + "-0", "zorbu.INI.tmp-" + gone, std::string("zorbu.INI")})
        WriteText(folder.Path(name), "x");
    EXPECT_EQ(RemoveEarlierFormTemporaryFiles(folder.Path("zorbu.INI")), 1);
    EXPECT_EQ(Names(folder.Root()),
        Sorted(
            {"other.INI.tmp-" + gone + "-0", "zorbu.INI", "zorbu.INI.tmp-" + gone, "zorbu.INI.tmp-" + living + "-0"}));
}

TEST(StaleTemporaryFiles, OfTheEarlierFormGoWithTheNextReplacementOfTheirTarget)
{
    TempFolder folder;
    const std::string stale = "mimeapps.list.tmp-" + std::to_string(GonePid()) + "-0";
    WriteText(folder.Path(stale), "x");
    // The target does not exist yet, so this also covers a first write. The single name left shows
    // that both the old temporary file and the one used for this replacement are gone.
    ASSERT_TRUE(ReplaceFileAtomically(folder.Path("mimeapps.list"), "new"));
    EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"mimeapps.list"});
}

TEST(ReplacingFile, CommitPutsTheNewFileInPlaceWithTheOldMode)
{
    TempFolder folder;
    const std::string target = folder.Path("out.wav");
    WriteText(target, "old");
    // With the common umask of 022 a new file would get 0644, so 0640 at the end shows that the
    // mode was taken from the old file.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(WriteAll(file.Descriptor(), "new bytes"));
    // The descriptor leads to the temporary file, so what is written there cannot be seen under
    // the target's name yet.
    EXPECT_EQ(ReadFile(target), "old") << "untouched until the commit";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(target), "new bytes");
    struct stat st { };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions together with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"out.wav"});
}

TEST(ReplacingFile, AbandonedOrDestroyedLeavesTheOldFileAlone)
{
    TempFolder folder;
    const std::string target = folder.Path("out.wav");
    WriteText(target, "old");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(WriteAll(file.Descriptor(), "half"));
        // After this a commit must fail, or the half-written text would take the target's place.
        file.Abandon();
        EXPECT_FALSE(file.Commit());
    }
    {
        // Here nobody calls Abandon; the destructor at the end of the block has to remove the
        // temporary file, so the block must close before the folder is checked.
        ReplacingFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(WriteAll(file.Descriptor(), "half"));
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"out.wav"});
}

TEST(ReplacingFile, ReplacesWhatALinkNamesAndKeepsTheLink)
{
    TempFolder folder;
    WriteText(folder.Path("real.INI"), "old");
    // The link holds the bare name "real.INI", which is meant relative to the link's own folder.
    // Resolved against the working directory of the process it would lead elsewhere.
    std::filesystem::create_symlink("real.INI", folder.Path("link.INI"));
    ReplacingFile file;
    ASSERT_TRUE(file.Open(folder.Path("link.INI")));
    ASSERT_TRUE(WriteAll(file.Descriptor(), "new"));
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.INI")));
    EXPECT_EQ(ReadFile(folder.Path("real.INI")), "new");
}

TEST(ReplacingFile, RefusesAFolderAtOnce)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.Path("out.wav"));
    ReplacingFile file;
    // Renaming a file over a folder would fail only at the commit, after all the data had been
    // written, so the refusal has to come from Open, before a temporary file is left.
    EXPECT_FALSE(file.Open(folder.Path("out.wav")));
    EXPECT_EQ(file.Error(), EISDIR);
    EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"out.wav"});
}

TEST(ReplacingFile, OpenRemovesWhatAKilledWriterLeft)
{
    TempFolder folder;
    const std::string target = folder.Path("out.wav");
    WriteText(target, "old");
    const pid_t child = ::fork();
    if (child == 0) {
        ReplacingFile file;
        file.Open(target);
        (void)!WriteAll(file.Descriptor(), "never finished");
        ::_exit(0); // no destructor runs, as with a KILL
    }
    ::waitpid(child, nullptr, 0);
    // The two names are the target and the child's temporary file. This also proves that Open
    // worked in the child, which does not check it itself.
    ASSERT_EQ(Names(folder.Root()).size(), 2u) << "the killed writer's file is there";
    ReplacingFile next;
    // The child has been reaped by now, so its pid is gone and any lock it held is released, which
    // lets Open treat its file as stale.
    ASSERT_TRUE(next.Open(target));
    // This removes the new writer's own temporary file, so anything still beside the target would
    // be the killed writer's.
    next.Abandon();
    EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"out.wav"});
    EXPECT_EQ(ReadFile(target), "old");
}

} // namespace
