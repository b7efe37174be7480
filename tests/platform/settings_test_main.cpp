// The settings and desktop tests never run against the real home folder: before any test, HOME
// and the XDG folders point into a throw-away folder (each test then takes a fresh one of its
// own, see IsolatedHomeTest).
#include <gtest/gtest.h>

#include "settings_test_support.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    settings_test::TempFolder sandbox;
    settings_test::ScopedEnv home("HOME", sandbox.Path("home"));
    settings_test::ScopedEnv config("XDG_CONFIG_HOME", sandbox.Path("config"));
    settings_test::ScopedEnv data("XDG_DATA_HOME", sandbox.Path("data"));
    return RUN_ALL_TESTS();
}
