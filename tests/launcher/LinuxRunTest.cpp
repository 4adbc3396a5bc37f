// SPDX-License-Identifier: GPL-2.0-or-later
// The built launcher for real: started in a folder beside a stand-in game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "launcher/LauncherChecks.h"
#include "launcher/TestProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testprocess::TempDir;

// Writes its session id to "started", stays 3 s, then writes "done".
const char StandInGame[] =
    "#!/bin/sh\n"
    "set -- $(cat /proc/$$/stat)\n"
    "echo $6 > started\n"
    "sleep 3\n"
    "echo done > done\n";

void InstallStandIn(const fs::path& folder) {
    fs::path game = folder / "vorngame";
    testprocess::WriteFile(game, StandInGame);
    fs::permissions(game, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

struct Display {
    const char* name;
    bool dummyVideo;  // SDL's dummy driver: a window without a display server
};

void PrintTo(const Display& display, std::ostream* os) { *os << display.name; }

class LinuxRun : public testing::TestWithParam<Display> {
protected:
    // The launcher (the build's, or a copy of it elsewhere) started from `folder`.
    testprocess::Result RunLauncher(const fs::path& folder,
                                    std::vector<std::pair<std::string, std::string>> set = {},
                                    const fs::path& launcher = VORNAKEL32_LINUX) {
        testprocess::Options options;
        options.argv = {launcher.string()};
        options.directory = folder;
        options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        if (GetParam().dummyVideo) set.emplace_back("SDL_VIDEODRIVER", "dummy");
        options.set = std::move(set);
        options.timeout = 20s;
        return testprocess::Run(options);
    }
};

TEST_P(LinuxRun, StartsTheGameDetachedAndDoesNotWaitForIt) {
    TempDir folder("launcher-with-game-");
    InstallStandIn(folder.path());

    testprocess::Result run = RunLauncher(folder.path());
    bool doneAtReturn = fs::exists(folder.path() / "done");

    ASSERT_NO_FATAL_FAILURE(ExpectReturnedBeforeTheGameEnded(run, doneAtReturn));

    ASSERT_TRUE(testprocess::WaitFor([&] { return fs::exists(folder.path() / "done"); }, 15s))
        << "the stand-in game never ran to its end";
    std::string session = testprocess::ReadFile(folder.path() / "started");
    EXPECT_NE(std::stol(session), static_cast<long>(getsid(0)))
        << "the game shares the session of whoever started the launcher";
}

TEST_P(LinuxRun, WithoutTheGameEndsQuietlyAndDoesNotSearchThePath) {
    TempDir folder("launcher-without-game-");
    TempDir elsewhere("launcher-path-");
    InstallStandIn(elsewhere.path());
    std::string path = elsewhere.path().string() + ":" + std::getenv("PATH");

    testprocess::Result run = RunLauncher(folder.path(), {{"PATH", path}});

    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // A copy found on PATH would write "started" here, in its current folder.
    EXPECT_FALSE(testprocess::WaitFor([&] { return fs::exists(folder.path() / "started"); }, 1s))
        << "the launcher started the vorngame it found on PATH";
}

TEST_P(LinuxRun, FindsTheGameBesideItselfBeforeTheCurrentFolder) {
    // As installed: the launcher and the game in one folder, started from another that holds
    // a game of its own.
    TempDir programs("launcher-installed-");
    TempDir folder("launcher-elsewhere-");
    fs::copy_file(VORNAKEL32_LINUX, programs.path() / "vornakel32");
    InstallStandIn(programs.path());
    testprocess::WriteFile(folder.path() / "vorngame", "#!/bin/sh\necho wrong > wrong\n");
    fs::permissions(folder.path() / "vorngame", fs::perms::owner_all);

    testprocess::Result run = RunLauncher(folder.path(), {}, programs.path() / "vornakel32");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    // The stand-in writes into its current folder, which is the launcher's.
    EXPECT_TRUE(testprocess::WaitFor([&] { return fs::exists(folder.path() / "started"); }, 15s))
        << "the game beside the launcher was not started";
    EXPECT_FALSE(fs::exists(folder.path() / "wrong")) << "the current folder's game was taken";
}

TEST_P(LinuxRun, AFolderNamedLikeTheGameIsNeverTaken) {
    // Beside the launcher, a folder or a file that is no program: the current folder's game is
    // the one.
    for (bool folderBeside : {true, false}) {
        SCOPED_TRACE(folderBeside ? "a folder beside" : "a file beside that is not executable");
        TempDir programs("launcher-folder-beside-");
        TempDir folder("launcher-game-here-");
        fs::copy_file(VORNAKEL32_LINUX, programs.path() / "vornakel32");
        if (folderBeside) {
            fs::create_directory(programs.path() / "vorngame");
        } else {
            testprocess::WriteFile(programs.path() / "vorngame", "#!/bin/sh\necho wrong > wrong\n");
            fs::permissions(programs.path() / "vorngame",
                            fs::perms::owner_read | fs::perms::owner_write);
        }
        InstallStandIn(folder.path());

        testprocess::Result run = RunLauncher(folder.path(), {}, programs.path() / "vornakel32");
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(
            testprocess::WaitFor([&] { return fs::exists(folder.path() / "started"); }, 15s))
            << "what stands beside the launcher hid the current folder's game";
    }

    // In the current folder, a folder: nothing is started, and nothing said.
    TempDir empty("launcher-folder-here-");
    fs::create_directory(empty.path() / "vorngame");
    testprocess::Result run = RunLauncher(empty.path());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

const Display Displays[] = {
    {"NoDisplay", false},
    {"SdlDummyVideo", true},
};

INSTANTIATE_TEST_SUITE_P(Launcher, LinuxRun, testing::ValuesIn(Displays),
                         [](const testing::TestParamInfo<Display>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
