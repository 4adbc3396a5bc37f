// SPDX-License-Identifier: GPL-2.0-or-later
// The cross-built launcher under wine, beside a stand-in Vorngame.exe.
//
// One fresh wine prefix serves every test here: booting one takes from
// seconds to a minute, so this binary runs as one CTest test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "launcher/LauncherChecks.h"
#include "launcher/TestProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testprocess::TempDir;

class WineRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::string(VORNAKEL32_EXE).empty() || std::string(STAND_IN_EXE).empty()) {
            skip_ =
                "Vornakel32.exe was not built: mingw-w64 (x86_64-w64-mingw32-g++ and -windres) "
                "was not found when the build was configured, or VORNAKEL32_CROSS_BUILD is off";
            return;
        }
        wine_ = testprocess::FindOnPath("wine").value_or("");
        wineboot_ = testprocess::FindOnPath("wineboot").value_or("");
        wineserver_ = testprocess::FindOnPath("wineserver").value_or("");
        if (wine_.empty() || wineboot_.empty() || wineserver_.empty()) {
            skip_ = "wine, wineboot or wineserver is not on PATH (install wine and wine64)";
            return;
        }
        // On a busy machine wine's first boot of a prefix has been seen to end with 1 saying
        // nothing, and a second boot of that prefix to find it broken: a fresh prefix is tried
        // once more before the tests give up.
        testprocess::Result boot;
        for (int attempt = 0; attempt < 2 && boot.exitCode != 0 && !boot.timedOut; ++attempt) {
            if (prefix_) Wine({wineserver_.string(), "-k"}, prefix_->path(), 30s);
            prefix_ = std::make_unique<TempDir>("launcher-wine-");
            boot = Wine({wineboot_.string(), "-i"}, prefix_->path(), 300s);
        }
        if (boot.exitCode != 0)
            bootError_ = "wineboot -i in a fresh prefix failed (exit " +
                         std::to_string(boot.exitCode) + (boot.timedOut ? ", timed out" : "") +
                         "): " + boot.err;
        else
            WaitForWineserver();
    }

    static void TearDownTestSuite() {
        if (prefix_) {
            Wine({wineserver_.string(), "-k"}, prefix_->path(), 30s);
            prefix_.reset();
        }
    }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_EQ(bootError_, "");
    }

    void TearDown() override {
        if (prefix_ && skip_.empty()) WaitForWineserver();
    }

    static testprocess::Result Wine(std::vector<std::string> argv, const fs::path& folder,
                                    std::chrono::milliseconds timeout,
                                    std::vector<std::pair<std::string, std::string>> set = {}) {
        testprocess::Options options;
        options.argv = std::move(argv);
        options.directory = folder;
        options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
        // No Mono or Gecko: the prefix boots faster and asks nothing.
        options.set = {{"WINEPREFIX", prefix_->path().string()},
                       {"WINEDEBUG", "-all"},
                       {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
        options.set.insert(options.set.end(), set.begin(), set.end());
        options.timeout = timeout;
        return testprocess::Run(options);
    }

    // Every wine process of the prefix has ended once its server has.
    static void WaitForWineserver() {
        testprocess::Result wait = Wine({wineserver_.string(), "-w"}, prefix_->path(), 60s);
        EXPECT_FALSE(wait.timedOut) << "wine processes were still running after 60 s";
    }

    // Wine's own background programs (its services, the desktop) start with the first program
    // a server runs and write to that program's standard error: a crash of one of them on a busy
    // machine would read as the launcher's. Started here by another program, with the server kept
    // a few seconds after it, they are there before the launcher and its standard error is its own.
    static void StartWineServices() {
        Wine({wineserver_.string(), "-p5"}, prefix_->path(), 30s);
        Wine({wine_.string(), "cmd", "/c", "exit"}, prefix_->path(), 60s);
    }

    static testprocess::Result RunLauncher(const fs::path& folder) {
        fs::copy_file(VORNAKEL32_EXE, folder / "Vornakel32.exe");
        StartWineServices();
        return Wine({wine_.string(), "Vornakel32.exe"}, folder, 120s);
    }

    static inline std::string skip_, bootError_;
    static inline fs::path wine_, wineboot_, wineserver_;
    static inline std::unique_ptr<TempDir> prefix_;
};

TEST_F(WineRun, StartsTheGameAndDoesNotWaitForIt) {
    TempDir folder("launcher-wine-with-game-");
    fs::copy_file(STAND_IN_EXE, folder.path() / "Vorngame.exe");

    testprocess::Result run = RunLauncher(folder.path());
    bool doneAtReturn = fs::exists(folder.path() / "done");

    ASSERT_NO_FATAL_FAILURE(ExpectReturnedBeforeTheGameEnded(run, doneAtReturn));
    EXPECT_TRUE(testprocess::WaitFor([&] { return fs::exists(folder.path() / "started"); }, 30s))
        << "the stand-in game never started";

    WaitForWineserver();
    EXPECT_TRUE(fs::exists(folder.path() / "done")) << "the stand-in game did not run to its end";
}

TEST_F(WineRun, WithoutTheGameEndsQuietly) {
    TempDir folder("launcher-wine-without-game-");

    testprocess::Result run = RunLauncher(folder.path());

    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

// Wine's name for a folder of this machine.
std::string WindowsPath(const fs::path& folder) {
    std::string path = "Z:" + folder.string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The launcher in a folder of its own, started from another; copies of the game elsewhere are
// decoys that must never run (the stand-in says in "started" which copy it is).
struct DecoyCase {
    const char* name;
    bool gameHere, folderNamedLikeTheGameHere, decoyOnPath, decoyBesideTheLauncher;
};

const DecoyCase DecoyCases[] = {
    {"GameHereDecoysOnPathAndBesideTheLauncher", true, false, true, true},
    {"NoGameHereDecoysOnPathAndBesideTheLauncher", false, false, true, true},
    {"AFolderNamedLikeTheGameHere", false, true, true, false},
};

TEST_F(WineRun, OpensExactlyTheGameOfTheCurrentFolderAndNeverADecoyOrAFolder) {
    for (const DecoyCase& c : DecoyCases) {
        SCOPED_TRACE(c.name);
        TempDir here("launcher-wine-here-"), programs("launcher-wine-programs-"),
            onPath("launcher-wine-path-");
        fs::copy_file(VORNAKEL32_EXE, programs.path() / "Vornakel32.exe");
        if (c.gameHere) fs::copy_file(STAND_IN_EXE, here.path() / "Vorngame.exe");
        if (c.folderNamedLikeTheGameHere) fs::create_directory(here.path() / "Vorngame.exe");
        if (c.decoyOnPath) fs::copy_file(STAND_IN_EXE, onPath.path() / "Vorngame.exe");
        if (c.decoyBesideTheLauncher) fs::copy_file(STAND_IN_EXE, programs.path() / "Vorngame.exe");

        StartWineServices();
        testprocess::Result run =
            Wine({wine_.string(), (programs.path() / "Vornakel32.exe").string()}, here.path(), 120s,
                 {{"WINEPATH", WindowsPath(onPath.path())}});
        ASSERT_TRUE(run.started);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        // Whatever was started has ended by now; a file manager showing a folder would not have.
        WaitForWineserver();
        fs::path started = here.path() / "started";
        if (c.gameHere) {
            ASSERT_TRUE(fs::exists(started)) << "the current folder's game was not started";
            EXPECT_EQ(testprocess::ReadFile(started), WindowsPath(here.path() / "Vorngame.exe"));
        } else {
            EXPECT_FALSE(fs::exists(started))
                << "a decoy was started: " << testprocess::ReadFile(started);
        }
    }
}

}  // namespace
