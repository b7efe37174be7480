// Where sockets and locks go: the session's runtime folder when it is the user's own, else a
// folder of ours in the temporary folder, and never a folder another user could have planted.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "runtime_folder.h"
#include "settings_test_support.h"

namespace {

using settings_test::ScopedEnv;
using settings_test::TempFolder;

std::string OursIn(const std::string& root)
{
    return root + "/zorbu-" + std::to_string(::geteuid());
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(RuntimeFolder, IsInTheSessionsRuntimeFolderWhenThatIsTheUsersOwn)
{
    TempFolder scratch;
    const std::string runtime = scratch.Path("run");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime);
    ScopedEnv tmp("TMPDIR", scratch.Root());
    EXPECT_EQ(PrivateRuntimeFolder(), runtime + "/zorbu");
    EXPECT_EQ(ModeOf(runtime + "/zorbu") & 0777, 0700u);
}

TEST(RuntimeFolder, FallsBackToTheTemporaryFolderWithoutAPrivateRuntimeFolder)
{
    struct Case {
        const char* name;
        std::optional<std::string> runtime;  // relative to the scratch folder; nullopt: unset
        mode_t runtimeMode;
    };
    const Case cases[] = {
        {"unset", std::nullopt, 0},
        {"relative", std::string("relative"), 0},
        {"open to others", std::string("/shared-run"), 0755},
    };
    for (const Case& c : cases) {
        TempFolder scratch;
        std::optional<std::string> runtime = c.runtime;
        if (runtime && (*runtime)[0] == '/') {
            *runtime = scratch.Root() + *runtime;
            ASSERT_EQ(::mkdir(runtime->c_str(), 0700), 0);
            ASSERT_EQ(::chmod(runtime->c_str(), c.runtimeMode), 0);
        }
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime);
        ScopedEnv tmp("TMPDIR", scratch.Root());
        EXPECT_EQ(PrivateRuntimeFolder(), OursIn(scratch.Root())) << c.name;
        EXPECT_EQ(ModeOf(OursIn(scratch.Root())) & 0777, 0700u) << c.name;
    }
}

TEST(RuntimeFolder, RefusesAFolderOfOursThatIsALinkOrOpenToOthers)
{
    {
        TempFolder scratch;
        ASSERT_EQ(::mkdir(scratch.Path("elsewhere").c_str(), 0700), 0);
        ASSERT_EQ(::symlink(scratch.Path("elsewhere").c_str(), OursIn(scratch.Root()).c_str()), 0);
        ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
        ScopedEnv tmp("TMPDIR", scratch.Root());
        EXPECT_EQ(PrivateRuntimeFolder(), "") << "a link";
    }
    {
        TempFolder scratch;
        ASSERT_EQ(::mkdir(OursIn(scratch.Root()).c_str(), 0700), 0);
        ASSERT_EQ(::chmod(OursIn(scratch.Root()).c_str(), 0777), 0);
        ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
        ScopedEnv tmp("TMPDIR", scratch.Root());
        EXPECT_EQ(PrivateRuntimeFolder(), "") << "open to others";
    }
}

}  // namespace
