// SPDX-License-Identifier: GPL-2.0-or-later
// The built game in its real window when the system around it is unkind: standard output that
// nobody reads or that nobody reads any more, stop signals at any moment of the start-up, floods
// of key events, the window or the display taken away. A hang, a crash or a wait of a second is
// the fault looked for here; how far below the 100 ms aimed at the game stays is measured by
// scripts/measure-unkind.sh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "pc/Framebuffer.h"
#include "record/Recording.h"
#include "record/RecordingFile.h"
#include "host/XSession.h"
#include "frontends/sdl/Letterbox.h"
#include "frontends/sdl/Window.h"
#include "frontends/sdl/X11Watch.h"

using namespace xtest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto Patience = 15s;  // for the window to appear: sanitizer builds are slow to start
// A sanitizer build's game checks its whole heap as it ends, and keeps freed memory aside.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
// Ending promptly: well above the aim, to leave room for a loaded test machine, and well below
// the second-long waits and the hangs of the faults; a sanitizer build's end takes seconds.
constexpr std::chrono::milliseconds Promptly = Sanitized ? 5000ms : 700ms;
constexpr int ExitCtrlBreak = 255, ExitNoGraphics = 1;

std::string Slurp(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string TempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("vorngame-" + name + "-" + std::to_string(getpid())))
        .string();
}

// In a sanitizer build, the system's D-Bus library keeps a block to the end (lsan.supp).
std::string LeakOptions() {
    return std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + LEAK_SUPPRESSIONS;
}

// A pipe for the game's standard output that nobody reads: full before the game starts, or
// with its reader gone once the game runs.
class UnreadPipe {
public:
    explicit UnreadPipe(bool fill) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        reader_ = fds[0];
        writer_ = fds[1];
        if (!fill) return;
        int flags = fcntl(writer_, F_GETFL);
        fcntl(writer_, F_SETFL, flags | O_NONBLOCK);
        char block[4096] = {};
        while (write(writer_, block, sizeof block) > 0) {}
        fcntl(writer_, F_SETFL, flags);
    }
    ~UnreadPipe() {
        CloseReader();
        if (writer_ >= 0) close(writer_);
    }
    // For the game's standard output: opened in the child before it starts, a new opening of
    // the same pipe (the descriptors here are not inherited).
    std::string Path() const { return "/dev/fd/" + std::to_string(writer_); }
    void CloseReader() {
        if (reader_ >= 0) close(reader_);
        reader_ = -1;
    }

private:
    int reader_ = -1, writer_ = -1;
};

// The game on a virtual display of its own, its standard error in a file.
class UnkindSystem : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = MissingTools()) GTEST_SKIP() << "no real-window test: " << *missing;
        ASSERT_TRUE(display_.Ok()) << "Xvfb did not start";
    }
    void TearDown() override { std::filesystem::remove(err_); }

    void Start(const std::string& out = "/dev/null") {
        game_.emplace(std::vector<std::string>{VORNGAME_BINARY},
                      std::vector<std::string>{"DISPLAY=" + display_.Name(),
                                               "SDL_AUDIODRIVER=dummy", LeakOptions()},
                      out, err_);
        ASSERT_TRUE(
            WaitFor([&] { return (window_ = display_.FindWindow(host::WindowTitle)).has_value(); },
                    Patience))
            << "no window titled \"" << host::WindowTitle << "\": " << Slurp(err_);
        display_.PointAt(*window_);
    }
    // Started, and waiting for a key at its title: the start-up's own time is then no part of
    // how soon it answers.
    void StartAtTitle(const std::string& out = "/dev/null") {
        ASSERT_NO_FATAL_FAILURE(Start(out));
        ASSERT_TRUE(WaitFor([&] { return TitleShown(); }, Patience)) << "no title";
    }
    // The shown colour of picture pixel (x, y).
    std::uint32_t Shown(const Photo& p, int x, int y) {
        Geometry g = display_.Where(*window_);
        host::PictureRect r = host::Letterbox(g.w, g.h);
        int scale = r.w / Framebuffer::Width;
        return p.At(g.x + r.x + x * scale + scale / 2, g.y + r.y + y * scale + scale / 2);
    }
    // The title's yellow line of text, which the game's scene covers.
    bool TitleShown() {
        Photo p = display_.Photograph();
        for (int x = 40; x <= 200; ++x)
            for (int y = 215; y <= 225; ++y)
                if (Shown(p, x, y) == 0xFFFF55) return true;  // yellow
        return false;
    }
    // What the game's memory takes now, in kB.
    long ResidentKb() {
        std::ifstream status("/proc/" + std::to_string(game_->Pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }
    // The game's memory once it has stopped growing: the same over half a second.
    long SettledKb() {
        long last = -1;
        EXPECT_TRUE(WaitFor(
            [&] {
                long now = ResidentKb();
                bool same = now == last;
                last = now;
                return same;
            },
            Patience, 500ms))
            << "the game's memory does not settle";
        return last;
    }
    std::string Err() { return Slurp(err_); }

    std::string err_ = TempFile("unkind.err");
    Display display_;
    std::optional<Child> game_;
    std::optional<unsigned long> window_;
};

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Standard output nobody reads.

TEST_F(UnkindSystem, CtrlBreakWithAFullOutputPipeEndsWith255AndSaysWhatWasNotWritten) {
    UnreadPipe out(true);
    ASSERT_NO_FATAL_FAILURE(StartAtTitle(out.Path()));
    ASSERT_TRUE(display_.XDoTool({"key", "ctrl+Pause"}));
    EXPECT_EQ(game_->Wait(Promptly), ExitCtrlBreak) << "stuck writing \"^C\"?";
    std::string err = Err();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("standard output was not read; 3 bytes"), std::string::npos) << err;
}

TEST_F(UnkindSystem, OutputWhoseReaderWentAwayIsNoCrashAndIsSaidOnce) {
    UnreadPipe out(false);
    ASSERT_NO_FATAL_FAILURE(StartAtTitle(out.Path()));
    out.CloseReader();
    ASSERT_TRUE(display_.XDoTool({"key", "ctrl+Pause"}));
    EXPECT_EQ(game_->Wait(Promptly), ExitCtrlBreak) << "ended by SIGPIPE (-1) or stuck";
    std::string err = Err();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("cannot write to standard output: Broken pipe"), std::string::npos) << err;
}

TEST(UnkindSystemNoDisplay, AFullOutputPipeStillEndsWith1) {
    UnreadPipe out(true);
    std::string err = TempFile("nodisplay.err");
    Child game({VORNGAME_BINARY}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy"},
               out.Path(), err);
    EXPECT_EQ(game.Wait(Patience), ExitNoGraphics) << "stuck writing the graphics error line?";
    std::string said = Slurp(err);
    EXPECT_NE(said.find("no display"), std::string::npos) << said;
    EXPECT_NE(said.find("standard output was not read"), std::string::npos) << said;
    std::filesystem::remove(err);
}

// Stop signals and the start-up.

TEST_F(UnkindSystem, SigtermAtFiftyRandomMomentsOfTheFirstTwoSecondsEndsWith0) {
    constexpr int Runs = 50, AtOnce = 5;
    std::random_device seeder;
    unsigned seed = seeder();
    std::mt19937 random(seed);
    // Half of them in the start-up's first 200 ms, where the program has the least in place.
    std::uniform_int_distribution<int> early(0, 200), late(0, 2000);
    for (int batch = 0; batch < Runs / AtOnce; ++batch) {
        std::vector<std::chrono::milliseconds> at;
        for (int i = 0; i < AtOnce; ++i) at.emplace_back(i % 2 ? early(random) : late(random));
        std::sort(at.begin(), at.end());
        // Started together; each is sent SIGTERM at its moment after the start. No program can
        // act on one before its first instruction: they start with it held back for them.
        std::deque<Child> games;
        for (int i = 0; i < AtOnce; ++i)
            games.emplace_back(std::vector<std::string>{VORNGAME_BINARY},
                               std::vector<std::string>{"DISPLAY=" + display_.Name(),
                                                        "SDL_AUDIODRIVER=dummy", LeakOptions()},
                               "/dev/null", "", true);
        Clock::time_point start = Clock::now();
        std::vector<Clock::time_point> signalled;
        for (int i = 0; i < AtOnce; ++i) {
            std::this_thread::sleep_until(start + at[i]);
            signalled.push_back(Clock::now());
            kill(games[i].Pid(), SIGTERM);
        }
        for (int i = 0; i < AtOnce; ++i) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                signalled[i] + Promptly - Clock::now());
            EXPECT_EQ(games[i].Wait(std::max(left, 0ms)), 0)
                << "SIGTERM " << at[i].count() << " ms after the start (seed " << seed
                << "): -1 is death by the signal, nothing is no end in time";
        }
    }
}

TEST_F(UnkindSystem, SigtermAtTheFirstMomentStillLeavesTheRecording) {
    std::string path = TempFile("first-moment.vrec");
    std::filesystem::remove(path);
    // Held back for the program, the signal is there as it first can take one.
    Child game({VORNGAME_BINARY, "--record", path},
               {"DISPLAY=" + display_.Name(), "SDL_AUDIODRIVER=dummy", LeakOptions()}, "/dev/null",
               err_, true);
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.Wait(Patience), 0) << Err();
    std::string error;
    auto recorded = LoadRecording(path, error);
    std::filesystem::remove(path);
    ASSERT_TRUE(recorded) << "no recording: " << error;
    EXPECT_EQ(recorded->end.how, EndKind::Host);
}

// Floods of key events.

TEST_F(UnkindSystem, AfterAKeyFloodMemoryIsAsBeforeAndKeysWorkAgainSoon) {
    // The title takes every key at once, and passes over "|": the flood is of those.
    ASSERT_NO_FATAL_FAILURE(StartAtTitle());
    SettledKb();  // what the first frames and sounds take, taken
    // A first flood as big: what the window system's and SDL's queues grow to while the game is
    // behind is the level before. How far behind a second flood leaves the game depends on how
    // busy the machine is (up to 4.5 MB more were seen at load 35), but memory kept for each of
    // its 80,000 events grows with every flood: 100 bytes an event would be 8 MB.
    ASSERT_TRUE(display_.XDoTool({"keydown", "Shift_L"}));
    display_.FloodKeys("backslash", 40000);
    long before = SettledKb();
    display_.FloodKeys("backslash", 40000);
    ASSERT_TRUE(display_.XDoTool({"keyup", "Shift_L"}));
    EXPECT_TRUE(game_->Running());
    if (!Sanitized) {
        long after = SettledKb();
        EXPECT_LE(after, before + 8192) << "kB after the second flood, from " << before;
    }

    ASSERT_TRUE(display_.XDoTool({"key", "Return"}));
    // Keys piled up behind the flood would hold Enter back for tens of seconds; how soon it
    // comes is measured by scripts/measure-unkind.sh.
    EXPECT_TRUE(WaitFor([&] { return !TitleShown(); }, 5s, 20ms))
        << "Enter did not start the game within 5 s of the flood";
}

TEST_F(UnkindSystem, AFloodThatWaitedForTheGameTakesNoMoreMemory) {
    // The game stopped (a busy machine) while a flood comes: it finds all of it waiting at once,
    // and must hold no more of it than the PC's keyboard would; so too with the pointer moved
    // after every tenth pair of keys.
    for (int pairsPerMove : {0, 10}) {
        SCOPED_TRACE(pairsPerMove ? "the pointer moving" : "keys alone");
        ASSERT_NO_FATAL_FAILURE(StartAtTitle());
        long before = SettledKb();
        kill(game_->Pid(), SIGSTOP);
        ASSERT_TRUE(display_.XDoTool({"keydown", "Shift_L"}));
        display_.FloodKeys("backslash", 20000, "", pairsPerMove);
        ASSERT_TRUE(display_.XDoTool({"keyup", "Shift_L"}));
        kill(game_->Pid(), SIGCONT);
        if (!Sanitized) {
            long after = SettledKb();
            EXPECT_LE(after, before + 2048) << "kB after the flood, from " << before;
        }
        EXPECT_TRUE(game_->Running());
        display_.AskToClose(*window_);
        EXPECT_EQ(game_->Wait(Patience), 0);
    }
}

TEST_F(UnkindSystem, AKeyPressedAtTheEndOfAFloodIsHeldDown) {
    ASSERT_NO_FATAL_FAILURE(StartAtTitle());
    // The title passes over "|"; Enter, pressed last and held, starts the game (the keyboard's
    // repeat off: only the one press tells). The game is stopped meanwhile (a busy machine): it
    // finds the whole flood waiting at once.
    display_.AutoRepeat(false);
    kill(game_->Pid(), SIGSTOP);
    ASSERT_TRUE(display_.XDoTool({"keydown", "Shift_L"}));
    display_.FloodKeys("backslash", 20000, "Return");
    kill(game_->Pid(), SIGCONT);
    EXPECT_TRUE(WaitFor([&] { return !TitleShown(); }, 5s, 20ms))
        << "Enter, pressed at the flood's end, did not start the game";
    ASSERT_TRUE(display_.XDoTool({"keyup", "Return"}));
    ASSERT_TRUE(display_.XDoTool({"keyup", "Shift_L"}));
    display_.AutoRepeat(true);
}

TEST_F(UnkindSystem, TheCloseButtonIsHandledInTheMiddleOfAKeyFlood) {
    ASSERT_NO_FATAL_FAILURE(StartAtTitle());
    display_.FloodKeys("a", 20000);
    display_.AskToClose(*window_);
    Clock::time_point asked = Clock::now();
    display_.FloodKeys("a", 60000);
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(asked + Promptly - Clock::now());
    EXPECT_EQ(game_->Wait(std::max(left, 0ms)), 0);
}

// The window or the display taken away.

struct TakenAway {
    const char* name;
    std::function<void(Display&, unsigned long window)> take;
    const char* line;
};

void PrintTo(const TakenAway& c, std::ostream* os) { *os << c.name; }

class WindowTakenAway : public UnkindSystem, public ::testing::WithParamInterface<TakenAway> {};

TEST_P(WindowTakenAway, EndsPromptlyWithTheDisplayLostCodeAndOneLine) {
    ASSERT_NO_FATAL_FAILURE(StartAtTitle());  // waits for a key
    GetParam().take(display_, *window_);
    EXPECT_EQ(game_->Wait(Promptly), 3);
    std::string err = Err();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find(GetParam().line), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WindowTakenAway,
    ::testing::Values(TakenAway{"DestroyedByAnotherProgram",
                                [](Display& d, unsigned long w) {
                                    d.XDoTool({"windowclose", std::to_string(w)});
                                },
                                "the window was destroyed by another program"},
                      TakenAway{"ConnectionKilled",
                                [](Display& d, unsigned long w) { d.KillClient(w); },
                                "the connection to the X display was lost"},
                      TakenAway{"ServerGone", [](Display& d, unsigned long) { d.StopServer(); },
                                "the connection to the X display was lost"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
