// SPDX-License-Identifier: GPL-2.0-or-later
// The built game in its real window, on a virtual X display: what it shows, keys reaching it,
// fullscreen, and closing the window.
#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "pc/Framebuffer.h"
#include "game/Globals.h"
#include "record/Recording.h"
#include "record/RecordingFile.h"
#include "game/Vorngame.h"
#include "assets/HeliIcon.h"
#include "host/XSession.h"
#include "frontends/sdl/Letterbox.h"
#include "frontends/sdl/Window.h"
#include "frontends/sdl/X11Watch.h"
#include "frontends/sim/ReplaySession.h"

using namespace xtest;

namespace {

// The EGA/VGA default palette's colours 0, 3, 11, 12 and 14.
constexpr std::uint32_t Black = 0x000000, Cyan = 0x00AAAA, LightCyan = 0x55FFFF,
                        LightRed = 0xFF5555, Yellow = 0xFFFF55;
constexpr auto Patience = 15s;  // generous: sanitizer builds are slow to start
constexpr auto FirstHop =
    3500ms;  // from the play screen: the helicopter has hopped, with its tones

// In a sanitizer build, the system's D-Bus library keeps a block to the end (lsan.supp). The file
// is the tree's own, so that tests running side by side never read it half written.
std::string LeakOptions() {
    return std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + LEAK_SUPPRESSIONS;
}

std::string Slurp(const std::string& path);

// The game on its own virtual display, and the picture as its window shows it.
class RealWindow : public ::testing::Test {
protected:
    explicit RealWindow(const std::vector<std::string>& serverOptions = {})
        : display_(1280, 1024, serverOptions) {}
    void SetUp() override {
        if (auto missing = MissingTools()) GTEST_SKIP() << "no real-window test: " << *missing;
        ASSERT_TRUE(display_.Ok()) << "Xvfb did not start";
    }

    // Starts the game with these options and environment, standard output to `out`.
    void Launch(std::vector<std::string> args = {}, std::vector<std::string> env = {},
                const std::string& out = "/dev/null") {
        args.insert(args.begin(), VORNGAME_BINARY);
        env.insert(env.begin(), {"DISPLAY=" + display_.Name(), "SDL_AUDIODRIVER=dummy",
                                 LeakOptions(), "XDG_CONFIG_HOME=/nonexistent"});
        game_.emplace(args, env, out, err_);
        ASSERT_TRUE(
            WaitFor([&] { return (window_ = display_.FindWindow(host::WindowTitle)).has_value(); },
                    Patience))
            << "no window titled \"" << host::WindowTitle << "\"; the game "
            << (game_->Running() ? "runs" : "has ended") << ", its standard error: " << Slurp(err_);
        display_.PointAt(*window_);
    }

    // The shown colour of picture pixel (x, y), as the screen has it now.
    std::uint32_t Shown(const Photo& p, int x, int y) {
        Geometry g = display_.Where(*window_);
        host::PictureRect r = host::Letterbox(g.w, g.h);
        int scale = r.w / Framebuffer::Width;
        return p.At(g.x + r.x + x * scale + scale / 2, g.y + r.y + y * scale + scale / 2);
    }
    bool Shows(const std::function<bool(const Photo&)>& picture) {
        return WaitFor([&] { return picture(display_.Photograph()); }, Patience, 100ms);
    }
    bool AnyIn(const Photo& p, std::uint32_t colour, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (Shown(p, x, y) == colour) return true;
        return false;
    }
    // The cannon's left edge: its light red body in the rows above the status bar.
    int CannonLeft(const Photo& p) {
        for (int x = 0; x < Framebuffer::Width; ++x)
            for (int y = 400; y < 450; y += 2)
                if (Shown(p, x, y) == LightRed) return x;
        return -1;
    }
    bool Playing(const Photo& p) { return Shown(p, 320, 20) == Cyan && CannonLeft(p) >= 0; }

    // The title's three texts in their colours on black; a key starts play; the right arrow held
    // moves the cannon; the pointer moved about over the picture; into fullscreen and back with
    // Alt+Enter, still playing.
    void TitlePlayAndFullscreen() {
        EXPECT_TRUE(Shows([&](const Photo& p) {
            return Shown(p, 5, 100) == Black && AnyIn(p, LightCyan, 170, 4, 470, 12) &&
                   AnyIn(p, Yellow, 40, 215, 200, 225) && AnyIn(p, LightRed, 80, 415, 300, 425);
        })) << "the title screen is not shown";

        ASSERT_TRUE(display_.XDoTool({"key", "space"}));
        ASSERT_TRUE(Shows([&](const Photo& p) { return Playing(p); }))
            << "a key did not start the game";

        int before = CannonLeft(display_.Photograph());
        ASSERT_TRUE(display_.XDoTool({"keydown", "Right"}));
        EXPECT_TRUE(Shows([&](const Photo& p) { return CannonLeft(p) > before; }))
            << "holding the right arrow did not move the cannon from x " << before;
        ASSERT_TRUE(display_.XDoTool({"keyup", "Right"}));

        for (const char* move : {"-40", "40"})
            ASSERT_TRUE(display_.XDoTool({"mousemove_relative", "--", move, move}));
        EXPECT_TRUE(Shows([&](const Photo& p) { return Playing(p); }))
            << "not playing after the pointer moved";
        EXPECT_TRUE(game_->Running());

        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(display_.XDoTool({"key", "alt+Return"}));
            EXPECT_TRUE(Shows([&](const Photo& p) { return Playing(p); }))
                << "not playing after Alt+Enter";
            EXPECT_TRUE(game_->Running());
        }
    }

    void TearDown() override { std::filesystem::remove(err_); }

    std::string err_ = (std::filesystem::temp_directory_path() /
                        ("vorngame-window-" + std::to_string(getpid()) + ".err"))
                           .string();
    Display display_;
    std::optional<Child> game_;
    std::optional<unsigned long> window_;
};

TEST_F(RealWindow, ShowsTheTitleTakesKeysMovesTheCannonAndClosesWithCode0) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(TitlePlayAndFullscreen());
    display_.AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
}

// A server without shared memory (a remote display, or one without the extension): the window is
// drawn through SDL's own surface, and shows the same.
class RealWindowWithoutSharedMemory : public RealWindow {
protected:
    RealWindowWithoutSharedMemory() : RealWindow({"-extension", "MIT-SHM"}) {}
};

TEST_F(RealWindowWithoutSharedMemory, ShowsTheTitleAndTheGameInAWindowAndInFullscreen) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(TitlePlayAndFullscreen());
    display_.AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
}

// A key held into its repeats, then held while the keyboard went to another program's window and
// let go of there: the game lets it go, and pressed again in the window it moves the cannon again.
TEST_F(RealWindow, AKeyLetGoOfInAnotherWindowIsTakenWhenPressedAgain) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }))
        << "no title";
    ASSERT_TRUE(display_.XDoTool({"key", "space"}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return Playing(p); }));
    int start = CannonLeft(display_.Photograph());
    ASSERT_TRUE(display_.XDoTool({"keydown", "Right"}));
    EXPECT_TRUE(Shows([&](const Photo& p) { return CannonLeft(p) > start; }))
        << "holding the right arrow did not move the cannon from x " << start;
    display_.FocusElsewhere();
    ASSERT_TRUE(display_.XDoTool({"keyup", "Right"}));
    // Let go of: the cannon stands still, for longer than the game takes between two moves.
    int last = -1, still = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            int now = CannonLeft(display_.Photograph());
            still = std::exchange(last, now) == now ? still + 1 : 0;
            return still == 8;
        },
        Patience, 200ms))
        << "the cannon went on moving without the keyboard";
    display_.Focus(*window_);
    ASSERT_TRUE(display_.XDoTool({"keydown", "Right"}));
    EXPECT_TRUE(Shows([&](const Photo& p) { return CannonLeft(p) > last; }))
        << "the right arrow pressed again did not move the cannon from x " << last;
    ASSERT_TRUE(display_.XDoTool({"keyup", "Right"}));
    display_.AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
}

// The X server's repeat of held keys is off from a key pressed in the window until the window
// loses the keyboard; however the game ends, the server repeats keys again. A repeat the player
// had off, or turned off while another window had the keyboard, stays off.
TEST_F(RealWindow, TheServersKeyRepeatIsOffOnlyWhileTheWindowHasTheKeyboard) {
    struct Ending {
        const char* how;
        bool repeatBefore;
        bool turnedOffMeanwhile;  // by the player, while another window has the keyboard
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"closed", true, false, [&] { display_.AskToClose(*window_); }},
        {"killed", true, false, [&] { kill(game_->Pid(), SIGKILL); }},
        {"killed, the player's repeat off", false, false, [&] { kill(game_->Pid(), SIGKILL); }},
        {"killed, the repeat turned off meanwhile", true, true,
         [&] { kill(game_->Pid(), SIGKILL); }},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.how);
        display_.AutoRepeat(e.repeatBefore);
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }))
            << "no title";
        EXPECT_EQ(display_.KeysRepeat(), e.repeatBefore) << "the window alone changed the repeat";
        ASSERT_TRUE(display_.XDoTool({"key", "space"}));
        ASSERT_TRUE(Shows([&](const Photo& p) { return Playing(p); }));
        EXPECT_TRUE(WaitFor([&] { return !display_.KeysRepeat(); }, Patience))
            << "the server still repeats keys for the game's window";
        display_.FocusElsewhere();
        EXPECT_TRUE(WaitFor([&] { return display_.KeysRepeat() == e.repeatBefore; }, Patience))
            << "another window has the keyboard, and the repeat is "
            << (e.repeatBefore ? "still off" : "on");
        if (e.turnedOffMeanwhile) display_.AutoRepeat(false);
        display_.Focus(*window_);
        ASSERT_TRUE(display_.XDoTool({"key", "Left"}));
        EXPECT_TRUE(WaitFor([&] { return !display_.KeysRepeat(); }, Patience))
            << "back in the game's window, the server repeats keys again";
        e.end();
        game_->Wait(Patience);
        EXPECT_TRUE(WaitFor([&] { return !display_.FindWindow(host::WindowTitle); }, Patience))
            << "the window outlived the game";
        EXPECT_EQ(display_.KeysRepeat(), e.repeatBefore && !e.turnedOffMeanwhile)
            << "the game left the repeat changed";
    }
    display_.AutoRepeat(true);
}

// The config file's remapping reaches the game: D held is the right arrow held.
TEST_F(RealWindow, ARemappedKeyMovesTheCannon) {
    auto folder =
        std::filesystem::temp_directory_path() / ("vorngame-remap-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "vorngame");
    std::ofstream(folder / "vorngame" / "vorngame.conf") << "key.right = d, Right\n";
    ASSERT_NO_FATAL_FAILURE(Launch({}, {"XDG_CONFIG_HOME=" + folder.string()}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }))
        << "no title";
    ASSERT_TRUE(display_.XDoTool({"key", "space"}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return Playing(p); }));
    int before = CannonLeft(display_.Photograph());
    ASSERT_TRUE(display_.XDoTool({"keydown", "d"}));
    EXPECT_TRUE(Shows([&](const Photo& p) { return CannonLeft(p) > before; }))
        << "holding D (key.right) did not move the cannon from x " << before;
    ASSERT_TRUE(display_.XDoTool({"keyup", "d"}));
    display_.AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
    std::filesystem::remove_all(folder);
}

TEST_F(RealWindow, CarriesTheLaunchersHelicopterAsItsIcon) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    std::vector<std::uint32_t> icon;
    ASSERT_TRUE(WaitFor([&] { return !(icon = display_.Icon(*window_)).empty(); }, Patience))
        << "the window has no icon";
    ASSERT_EQ(icon.size(), 2u + HeliIcon::Size * HeliIcon::Size);
    EXPECT_EQ(icon[0], static_cast<std::uint32_t>(HeliIcon::Size));
    EXPECT_EQ(icon[1], static_cast<std::uint32_t>(HeliIcon::Size));
    int wrong = 0;
    for (int y = 0; y < HeliIcon::Size; ++y)
        for (int x = 0; x < HeliIcon::Size; ++x)
            wrong += icon[2 + y * HeliIcon::Size + x] != HeliIcon::Argb(x, y);
    EXPECT_EQ(wrong, 0) << "pixels that are not the helicopter's";
    display_.AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
}

TEST_F(RealWindow, ClosingWhileTheTitleWaitsForAKeyEndsWithCode0) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }));
    display_.AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
}

// The 640x480 picture as the screen shows it in the window at `g`: each picture pixel a uniform
// block at the letterbox's scale and place, black around it; nothing when the window shows
// anything else (the picture shifted, cut off, or at another scale).
std::optional<std::vector<std::uint32_t>> PictureIn(const Photo& p, Geometry g) {
    host::PictureRect r = host::Letterbox(g.w, g.h);
    int scale = r.w / Framebuffer::Width;
    if (scale < 1 || g.x < 0 || g.y < 0 || g.x + g.w > p.width || g.y + g.h > p.height)
        return std::nullopt;
    std::vector<std::uint32_t> picture(Framebuffer::Width * Framebuffer::Height);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            std::uint32_t shown = p.At(g.x + x, g.y + y);
            if (!r.Contains(x, y)) {
                if (shown != Black) return std::nullopt;
                continue;
            }
            int px = (x - r.x) / scale, py = (y - r.y) / scale;
            std::uint32_t& at = picture[py * Framebuffer::Width + px];
            if ((x - r.x) % scale == 0 && (y - r.y) % scale == 0)
                at = shown;
            else if (shown != at)
                return std::nullopt;
        }
    return picture;
}

bool IsTitle(const std::vector<std::uint32_t>& picture) {
    auto any = [&](std::uint32_t colour, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (picture[y * Framebuffer::Width + x] == colour) return true;
        return false;
    };
    return picture[100 * Framebuffer::Width + 5] == Black && any(LightCyan, 170, 4, 470, 12) &&
           any(Yellow, 40, 215, 200, 225) && any(LightRed, 80, 415, 300, 425);
}

bool operator==(const Geometry& a, const Geometry& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST_F(RealWindow, FullscreenAndBackShowsThePictureWholeAndPutsTheWindowBackExactly) {
    struct Case {
        std::vector<std::string> args;
        int scale;  // windowed; on Xvfb's 1280x1024 screen the largest that fits is 2
        bool windowManager;
    };
    for (const Case& c :
         {Case{{}, 2, false}, Case{{"--scale", "1"}, 1, false}, Case{{"--scale", "1"}, 1, true}}) {
        SCOPED_TRACE((c.args.empty() ? "the default scale" : "--scale 1") +
                     std::string(c.windowManager ? ", openbox" : ", no window manager"));
        std::optional<Child> manager;
        if (c.windowManager) {
            manager.emplace(std::vector<std::string>{"openbox"},
                            std::vector<std::string>{"DISPLAY=" + display_.Name()});
            ASSERT_TRUE(
                WaitFor([&] { return display_.WindowManaged() || !manager->Running(); }, Patience));
            ASSERT_TRUE(manager->Running()) << "openbox did not start (is it installed?)";
        }
        ASSERT_NO_FATAL_FAILURE(Launch(c.args));
        std::optional<std::vector<std::uint32_t>> title;
        Geometry windowed{};
        ASSERT_TRUE(WaitFor(
            [&] {
                windowed = display_.Where(*window_);
                title = PictureIn(display_.Photograph(), windowed);
                return title && IsTitle(*title);
            },
            Patience))
            << "the title is not shown whole in the window";
        EXPECT_EQ(windowed.w, Framebuffer::Width * c.scale);
        EXPECT_EQ(windowed.h, Framebuffer::Height * c.scale);

        Photo screen = display_.Photograph();
        Geometry whole{0, 0, screen.width, screen.height};
        for (Geometry expected : {whole, windowed}) {
            ASSERT_TRUE(display_.XDoTool({"key", "alt+Return"}));
            Geometry at{};
            EXPECT_TRUE(WaitFor(
                [&] {
                    at = display_.Where(*window_);
                    return at == expected && PictureIn(display_.Photograph(), at) == title;
                },
                Patience))
                << "after Alt+Enter the window is at " << at.x << "," << at.y << " " << at.w << "x"
                << at.h << ", not " << expected.x << "," << expected.y << " " << expected.w << "x"
                << expected.h << ", or the picture is not whole in it";
        }
        display_.AskToClose(*window_);
        EXPECT_EQ(game_->Wait(Patience), 0);
    }
}

// Without --scale the window opens at the largest whole scale at which it fits the screen with
// 48 pixels to spare for a title bar.
TEST(StartScale, IsTheLargestThatFitsTheScreensHeightWithATitleBar) {
    if (auto missing = MissingTools()) GTEST_SKIP() << "no real-window test: " << *missing;
    struct Case {
        int width, height, scale;
    };
    for (const Case& c : {Case{1280, 1008, 2}, Case{1280, 1007, 1}, Case{2560, 1488, 3},
                          Case{1919, 1488, 2}, Case{800, 600, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Display display(c.width, c.height);
        ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
        Child game({VORNGAME_BINARY}, {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=dummy",
                                       LeakOptions(), "XDG_CONFIG_HOME=/nonexistent"});
        std::optional<unsigned long> window;
        ASSERT_TRUE(
            WaitFor([&] { return (window = display.FindWindow(host::WindowTitle)).has_value(); },
                    Patience));
        Geometry g{};
        EXPECT_TRUE(WaitFor(
            [&] {
                g = display.Where(*window);
                return g.w == 640 * c.scale && g.h == 480 * c.scale;
            },
            Patience))
            << "the window is " << g.w << "x" << g.h;
        display.AskToClose(*window);
        EXPECT_EQ(game.Wait(Patience), 0);
    }
}

// The window's picture, pixel by pixel, as the screen has it now.
std::vector<std::uint32_t> Picture(Display& display, unsigned long window) {
    Geometry g = display.Where(window);
    Photo p = display.Photograph();
    std::vector<std::uint32_t> pixels;
    for (int y = g.y; y < g.y + g.h; ++y)
        for (int x = g.x; x < g.x + g.w; ++x) pixels.push_back(p.At(x, y));
    return pixels;
}

std::string Slurp(const std::string& path);

TEST_F(RealWindow, PauseStopsThePcUntilPressedAgainAndItsKeysNeverReachTheGame) {
    auto folder =
        std::filesystem::temp_directory_path() / ("vorngame-pause-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Pictures");
    std::ofstream(folder / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"" << (folder / "Pictures").string() << "\"\n";
    std::string out = (folder / "out").string();
    ASSERT_NO_FATAL_FAILURE(Launch({}, {"XDG_CONFIG_HOME=" + folder.string()}, out));
    ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }))
        << "no title";
    ASSERT_TRUE(display_.XDoTool({"key", "space"}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return Playing(p); }));

    ASSERT_TRUE(display_.XDoTool({"key", "Pause"}));
    std::optional<unsigned long> paused;
    ASSERT_TRUE(WaitFor(
        [&] { return (paused = display_.FindWindow(host::PausedTitle)).has_value(); }, Patience))
        << "the window does not say it is paused";
    // Stood still: the helicopter does not hop, and a held arrow does not move the cannon.
    auto still = Picture(display_, *window_);
    ASSERT_TRUE(display_.XDoTool({"keydown", "Right"}));
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(Picture(display_, *window_) == still) << "the picture changed while paused";
    ASSERT_TRUE(display_.XDoTool({"keyup", "Right"}));
    // The screenshot key works while paused, and the picture file is the window's 640x480.
    ASSERT_TRUE(display_.XDoTool({"key", "F12"}));
    std::filesystem::path shot;
    ASSERT_TRUE(WaitFor(
        [&] {
            std::string said = Slurp(out);
            auto at = said.find("Vorngame: screenshot saved to ");
            if (at == std::string::npos || said.back() != '\n') return false;
            shot = said.substr(at + 30, said.find('\n', at) - at - 30);
            return true;
        },
        Patience))
        << Slurp(out);
    EXPECT_EQ(shot.parent_path(), folder / "Pictures");
    std::string png = Slurp(shot.string());
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](std::size_t at) {
        return static_cast<unsigned char>(png[at]) << 24 |
               static_cast<unsigned char>(png[at + 1]) << 16 |
               static_cast<unsigned char>(png[at + 2]) << 8 |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), Framebuffer::Width);
    EXPECT_EQ(be32(20), Framebuffer::Height);

    ASSERT_TRUE(display_.XDoTool({"key", "Pause"}));
    EXPECT_TRUE(
        WaitFor([&] { return display_.FindWindow(host::WindowTitle).has_value(); }, Patience));
    EXPECT_TRUE(WaitFor([&] { return Picture(display_, *window_) != still; }, Patience))
        << "the game did not go on after Pause again";
    EXPECT_TRUE(game_->Running());
    // Closed while paused, it ends as at any other time.
    ASSERT_TRUE(display_.XDoTool({"key", "Pause"}));
    ASSERT_TRUE(
        WaitFor([&] { return display_.FindWindow(host::PausedTitle).has_value(); }, Patience));
    display_.AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
    std::filesystem::remove_all(folder);
}

// Across Pause: an arrow held into the pause and let go of during it is let go of as the PC
// resumes; nothing reaches the sound device while paused; Alt+Enter works meanwhile.
TEST_F(RealWindow, AcrossPauseKeysLetGoOfAreReleasedTheSoundStopsAndAltEnterWorks) {
    auto folder =
        std::filesystem::temp_directory_path() / ("vorngame-across-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path sound = folder / "sound.f32";
    ASSERT_NO_FATAL_FAILURE(
        Launch({}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }));
    ASSERT_TRUE(display_.XDoTool({"key", "space"}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return Playing(p); }));
    int start = CannonLeft(display_.Photograph());
    ASSERT_TRUE(display_.XDoTool({"keydown", "Right"}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return CannonLeft(p) > start; }))
        << "the held arrow did not move the cannon";

    ASSERT_TRUE(display_.XDoTool({"key", "Pause"}));
    ASSERT_TRUE(
        WaitFor([&] { return display_.FindWindow(host::PausedTitle).has_value(); }, Patience));
    ASSERT_TRUE(display_.XDoTool({"keyup", "Right"}));
    // The device's last block before the pause may still be on its way to the file.
    std::this_thread::sleep_for(500ms);
    const auto heard = std::filesystem::file_size(sound);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(std::filesystem::file_size(sound), heard) << "sound went on while paused";

    ASSERT_TRUE(display_.XDoTool({"key", "Pause"}));
    ASSERT_TRUE(
        WaitFor([&] { return display_.FindWindow(host::WindowTitle).has_value(); }, Patience));
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::file_size(sound) > heard; }, Patience))
        << "no sound after the pause";
    // A turn at the resume may still see the arrow, before its release has come over the
    // keyboard's line: one step of 5 pixels. Then still, for longer than the helicopter's hop and
    // its tones, during which turns wait.
    int resumed = CannonLeft(display_.Photograph()), now = resumed;
    EXPECT_FALSE(
        WaitFor([&] { return (now = CannonLeft(display_.Photograph())) > resumed + 5; }, 5s, 100ms))
        << "the arrow let go of during the pause still moves the cannon: " << resumed << " -> "
        << now;

    // Paused again: fullscreen and back, and still paused.
    ASSERT_TRUE(display_.XDoTool({"key", "Pause"}));
    ASSERT_TRUE(
        WaitFor([&] { return display_.FindWindow(host::PausedTitle).has_value(); }, Patience));
    Photo screen = display_.Photograph();
    Geometry windowed = display_.Where(*window_);
    for (Geometry expected : {Geometry{0, 0, screen.width, screen.height}, windowed}) {
        ASSERT_TRUE(display_.XDoTool({"key", "alt+Return"}));
        EXPECT_TRUE(WaitFor(
            [&] {
                Geometry at = display_.Where(*window_);
                return at.w == expected.w && at.h == expected.h;
            },
            Patience))
            << "Alt+Enter while paused did not go " << expected.w << "x" << expected.h;
    }
    EXPECT_TRUE(display_.FindWindow(host::PausedTitle).has_value()) << "no longer paused";
    display_.AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
    std::filesystem::remove_all(folder);
}

// During a replay the host's keys do what they always do, and Esc ends the replay with code 0
// long before the recorded game would have ended.
TEST_F(RealWindow, AReplayTakesPauseF12AndAltEnterAndEndsOnEsc) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("vorngame-replaykeys-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Pictures");
    std::ofstream(folder / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"" << (folder / "Pictures").string() << "\"\n";
    std::string out = (folder / "out").string();
    // A game of five minutes.
    ASSERT_NO_FATAL_FAILURE(
        Launch({"--replay", std::string(VORN_RECORDINGS) + "/wave-and-prize.vrec"},
               {"XDG_CONFIG_HOME=" + folder.string()}, out));
    ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }))
        << "no title";

    ASSERT_TRUE(display_.XDoTool({"key", "Pause"}));
    EXPECT_TRUE(
        WaitFor([&] { return display_.FindWindow(host::PausedTitle).has_value(); }, Patience))
        << "Pause did not pause the replay";
    ASSERT_TRUE(display_.XDoTool({"key", "Pause"}));
    EXPECT_TRUE(
        WaitFor([&] { return display_.FindWindow(host::WindowTitle).has_value(); }, Patience))
        << "Pause again did not resume it";

    ASSERT_TRUE(display_.XDoTool({"key", "F12"}));
    EXPECT_TRUE(WaitFor(
        [&] {
            std::string said = Slurp(out);
            return said.find("Vorngame: screenshot saved to " + (folder / "Pictures").string()) !=
                   std::string::npos;
        },
        Patience))
        << "F12 saved no picture: " << Slurp(out);

    Photo screen = display_.Photograph();
    ASSERT_TRUE(display_.XDoTool({"key", "alt+Return"}));
    EXPECT_TRUE(WaitFor(
        [&] {
            Geometry at = display_.Where(*window_);
            return at.w == screen.width && at.h == screen.height;
        },
        Patience))
        << "Alt+Enter did not make the replay fullscreen";

    ASSERT_TRUE(display_.XDoTool({"key", "Escape"}));
    EXPECT_EQ(game_->Wait(Patience), 0) << "Esc did not end the replay";
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The game's two outputs, in files of their own.
struct Outputs {
    std::string out, err;
    explicit Outputs(const std::string& name) {
        auto dir = std::filesystem::temp_directory_path();
        out = (dir / ("vorngame-" + name + "-" + std::to_string(getpid()) + ".out")).string();
        err = (dir / ("vorngame-" + name + "-" + std::to_string(getpid()) + ".err")).string();
    }
    ~Outputs() {
        std::filesystem::remove(out);
        std::filesystem::remove(err);
    }
};

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(NoDisplay, OneLineSaysSoFirstAndTheGameEndsAsWhenGraphicsCannotStart) {
    // Without a display, whether there is sound or not is no news.
    for (std::string audio : {"dummy", "no-such-device"}) {
        Outputs files("nodisplay");
        Child game({VORNGAME_BINARY}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=" + audio},
                   files.out, files.err);
        EXPECT_EQ(game.Wait(Patience), 1) << audio;
        EXPECT_EQ(Slurp(files.out), "BGI Error: Graphics not initialized (use InitGraph)\n");
        std::string err = Slurp(files.err);
        EXPECT_EQ(Lines(err), 1) << err;
        EXPECT_EQ(err.rfind("Vorngame: no display: ", 0), 0u) << err;
    }
}

// Options the program answers at once, before any window or sound.
TEST(CommandLineOfTheProgram, HelpVersionAndABadOptionEachEndAtOnce) {
    struct Case {
        std::string arg;
        int code;
        std::string out, err;  // what each output starts with
    };
    for (const Case& c : {Case{"--help", 0, "Usage: vorngame [OPTION]...\n", ""},
                          Case{"--version", 0, "vorngame ", ""},
                          Case{"--sound=gus", 2, "", "Vorngame: --sound takes adlib"}}) {
        Outputs files("options");
        Child game({VORNGAME_BINARY, c.arg}, {"DISPLAY=", "XDG_CONFIG_HOME=/nonexistent"},
                   files.out, files.err);
        EXPECT_EQ(game.Wait(Patience), c.code) << c.arg;
        std::string out = Slurp(files.out), err = Slurp(files.err);
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << c.arg << ": " << out;
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << c.arg << ": " << err;
        EXPECT_EQ(c.out.empty(), out.empty()) << c.arg << ": " << out;
        EXPECT_EQ(Lines(err), c.err.empty() ? 0 : 1) << c.arg << ": " << err;
    }
}

TEST(NoAudioDevice, OneLineSaysWhyAndTheGamePlaysSilently) {
    if (auto missing = MissingTools()) GTEST_SKIP() << "no real-window test: " << *missing;
    Display display;
    ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
    Outputs files("noaudio");
    Child game({VORNGAME_BINARY},
               {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=no-such-device", LeakOptions()},
               files.out, files.err);
    std::optional<unsigned long> window;
    ASSERT_TRUE(WaitFor(
        [&] { return (window = display.FindWindow(host::WindowTitle)).has_value(); }, Patience));
    EXPECT_TRUE(
        WaitFor([&] { return Slurp(files.err).find("no sound") != std::string::npos; }, Patience));
    EXPECT_TRUE(game.Running());
    display.AskToClose(*window);
    EXPECT_EQ(game.Wait(Patience), 0);
    std::string err = Slurp(files.err);
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("no sound"), std::string::npos) << err;
}

}  // namespace

// Recorded games: a game played in the window, recorded, replays on the simulated PC to the
// same end, the same screen and the same sound events; the window and the simulation are one PC.
namespace {

constexpr auto PlayLimit = 180s;  // long enough to shoot the helicopter down at least once
constexpr int BeamOffset = 35;    // the laser's column from the cannon's left edge

std::string RecordingPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("vorngame-" + name + "-" + std::to_string(getpid()) + ".vrec"))
        .string();
}

// The window's 640x480 picture from one photograph.
struct WindowPicture {
    std::vector<std::uint32_t> shown;
    std::uint32_t At(int x, int y) const { return shown[y * Framebuffer::Width + x]; }
};

class RecordedWindow : public RealWindow {
protected:
    WindowPicture Look() {
        Geometry g = display_.Where(*window_);
        host::PictureRect r = host::Letterbox(g.w, g.h);
        int scale = r.w / Framebuffer::Width;
        Photo p = display_.Photograph();
        WindowPicture w;
        w.shown.reserve(Framebuffer::Width * Framebuffer::Height);
        for (int y = 0; y < Framebuffer::Height; ++y)
            for (int x = 0; x < Framebuffer::Width; ++x)
                w.shown.push_back(
                    p.At(g.x + r.x + x * scale + scale / 2, g.y + r.y + y * scale + scale / 2));
        return w;
    }
    // Starts a game in the window that records into `path`, past the title.
    void StartRecorded(const std::string& path) {
        std::filesystem::remove(path);
        ASSERT_NO_FATAL_FAILURE(Launch({"--record", path}));
        ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }));
        ASSERT_TRUE(display_.XDoTool({"key", "Return"}));
        ASSERT_TRUE(Shows([&](const Photo& p) { return Playing(p); }));
    }
    // Holds this key (an xdotool name, or "" for none), letting go of the one held before.
    void Hold(const std::string& key) {
        if (key == held_) return;
        if (!held_.empty()) display_.XDoTool({"keyup", held_});
        if (!key.empty()) display_.XDoTool({"keydown", key});
        held_ = key;
    }
    // Plays as a player would, standing under the helicopter's yellow and firing, until the
    // helicopters counter changes: one shot at least, and a hit.
    bool PlayUntilAHit() {
        auto counter = [](const WindowPicture& w) {
            std::vector<bool> yellow;
            for (int y = 455; y < Framebuffer::Height; ++y)
                for (int x = 540; x < Framebuffer::Width; ++x)
                    yellow.push_back(w.At(x, y) == Yellow);
            return yellow;
        };
        const auto before = counter(Look());
        const auto deadline = std::chrono::steady_clock::now() + PlayLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            WindowPicture w = Look();
            if (counter(w) != before) {
                Hold("");
                return true;
            }
            long sum = 0, count = 0;
            for (int y = 0; y < 380; y += 2)
                for (int x = 0; x < Framebuffer::Width; x += 2)
                    if (w.At(x, y) == Yellow) sum += x, ++count;
            int cannon = -1;
            for (int x = 0; x < Framebuffer::Width && cannon < 0; ++x)
                if (w.At(x, 420) == LightRed) cannon = x;
            // Fires when the laser's column meets yellow at a row the laser looks at.
            const int beam = cannon + BeamOffset;
            bool inLine = false;
            for (int row = 9; cannon >= 0 && row < 350 && !inLine; row += 10)
                inLine = w.At(beam, row) == Yellow;
            if (inLine) {
                Hold("space");
            } else if (count == 0 || cannon < 0) {
                Hold("");
            } else {
                int target = static_cast<int>(sum / count);
                Hold(beam < target ? "Right" : "Left");
            }
            std::this_thread::sleep_for(150ms);
        }
        Hold("");
        return false;
    }
    // The recording the window run wrote, replayed on the simulated PC: the same end.
    void ExpectSameOnTheSimulatedPc(const std::string& path, EndKind how, int code = 0) {
        std::string error;
        auto recorded = LoadRecording(path, error);
        ASSERT_TRUE(recorded) << error;
        EXPECT_EQ(recorded->end.how, how);
        EXPECT_EQ(recorded->end.code, code);
        if (how != EndKind::Cut) {
            EXPECT_GT(recorded->end.sounds, 0u);
        }
        ReplaySession replay(*recorded, VorngameProgram);
        RecordedEnd seen = replay.RunToEnd();
        EXPECT_EQ(seen.how, recorded->end.how);
        EXPECT_EQ(seen.code, recorded->end.code);
        EXPECT_EQ(seen.time, recorded->end.time);
        EXPECT_EQ(seen.screen, recorded->end.screen) << "another screen at the end";
        EXPECT_EQ(seen.sounds, recorded->end.sounds);
        EXPECT_EQ(seen.sound, recorded->end.sound) << "other sound events";
        lasersLeft_ = LasersLeft;
        helicoptersLeft_ = HelicoptersLeft;
    }

    std::string held_;
    int lasersLeft_ = -1, helicoptersLeft_ = -1;
};

TEST_F(RecordedWindow, AGameWithAHitReplaysOnTheSimulatedPcExactly) {
    std::string path = RecordingPath("hit");
    std::filesystem::remove(path);
    ASSERT_NO_FATAL_FAILURE(Launch({"--record", path}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }));
    ASSERT_TRUE(display_.XDoTool({"key", "space"}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return Playing(p); }));
    EXPECT_TRUE(PlayUntilAHit()) << "no hit in " << PlayLimit.count() << " s";
    // Esc held until a turn sees it.
    ASSERT_TRUE(display_.XDoTool({"keydown", "Escape"}));
    EXPECT_EQ(game_->Wait(Patience), 0);
    display_.XDoTool({"keyup", "Escape"});
    ASSERT_NO_FATAL_FAILURE(ExpectSameOnTheSimulatedPc(path, EndKind::Halt));
    EXPECT_LT(lasersLeft_, 30) << "no shot";
    EXPECT_LT(helicoptersLeft_, 20) << "no hit";
    std::filesystem::remove(path);
}

// The player's PC ending the game (a signal, the window closed) still leaves a recording, which
// replays to that moment, in the simulation and in the window.
struct HostEnding {
    const char* name;
    void (*end)(Display& d, Child& game, unsigned long window);
};

const HostEnding HostEndings[] = {
    {"SIGTERM", [](Display&, Child& g, unsigned long) { kill(g.Pid(), SIGTERM); }},
    {"SIGINT", [](Display&, Child& g, unsigned long) { kill(g.Pid(), SIGINT); }},
    {"SIGHUP", [](Display&, Child& g, unsigned long) { kill(g.Pid(), SIGHUP); }},
    {"SIGQUIT", [](Display&, Child& g, unsigned long) { kill(g.Pid(), SIGQUIT); }},
    {"WindowClosed", [](Display& d, Child&, unsigned long window) { d.AskToClose(window); }},
};

class EndedByTheHost : public RecordedWindow, public ::testing::WithParamInterface<HostEnding> {};

TEST_P(EndedByTheHost, LeavesARecordingThatReplaysToThatMoment) {
    std::string path = RecordingPath(GetParam().name);
    std::filesystem::remove(path);
    const auto recordingStarted = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(Launch({"--record", path}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }));
    ASSERT_TRUE(display_.XDoTool({"key", "Return"}));
    ASSERT_TRUE(Shows([&](const Photo& p) { return Playing(p); }));
    Hold("Right");
    std::this_thread::sleep_for(1500ms);
    // The space bar held until the lasers counter changes: one shot.
    auto lasers = [&] {
        WindowPicture w = Look();
        std::vector<bool> red;
        for (int y = 455; y < Framebuffer::Height; ++y)
            for (int x = 0; x < 300; ++x) red.push_back(w.At(x, y) == LightRed);
        return red;
    };
    const auto before = lasers();
    Hold("space");
    EXPECT_TRUE(WaitFor([&] { return lasers() != before; }, Patience)) << "no shot";
    Hold("");
    GetParam().end(display_, *game_, *window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
    // The replay takes as long as the game it replays, which a busy machine makes longer.
    const auto recorded = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - recordingStarted);
    ASSERT_NO_FATAL_FAILURE(ExpectSameOnTheSimulatedPc(path, EndKind::Host));
    EXPECT_LT(lasersLeft_, 30) << "the shot is not in the recording";

    // In the window, with the typed keys doing nothing: it ends where it was recorded, as
    // recorded.
    std::string err = RecordingPath(std::string(GetParam().name) + "-replay") + ".err";
    game_.reset();
    game_.emplace(std::vector<std::string>{VORNGAME_BINARY, "--replay", path},
                  std::vector<std::string>{"DISPLAY=" + display_.Name(), "SDL_AUDIODRIVER=dummy",
                                           LeakOptions(), "XDG_CONFIG_HOME=/nonexistent"},
                  "/dev/null", err);
    ASSERT_TRUE(WaitFor(
        [&] { return (window_ = display_.FindWindow(host::WindowTitle)).has_value(); }, Patience));
    display_.XDoTool({"key", "Left"});
    EXPECT_EQ(game_->Wait(recorded + Patience), 0)
        << "the replay of " << recorded.count() << " ms did not end";
    std::ifstream said(err);
    std::string text((std::istreambuf_iterator<char>(said)), {});
    EXPECT_EQ(text.find("did not end as recorded"), std::string::npos) << text;
    std::filesystem::remove(path);
    std::filesystem::remove(err);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndedByTheHost, ::testing::ValuesIn(HostEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// The display lost (the X server gone) ends the process at once with its code, the recording's
// end written first.
TEST_F(RecordedWindow, TheDisplayLostLeavesTheRecordingWithItsEnd) {
    std::string path = RecordingPath("display-lost");
    ASSERT_NO_FATAL_FAILURE(StartRecorded(path));
    Hold("Left");
    std::this_thread::sleep_for(1500ms);
    display_.StopServer();
    EXPECT_EQ(game_->Wait(Patience), host::DisplayLostExitCode);
    ASSERT_NO_FATAL_FAILURE(
        ExpectSameOnTheSimulatedPc(path, EndKind::Host, host::DisplayLostExitCode));
    std::filesystem::remove(path);
}

// Killed outright: the recording was written as the game went, and what the file holds replays
// up to its last mark, a few seconds before the end.
TEST_F(RecordedWindow, KilledOutrightTheRecordingKeepsAllButTheLastSeconds) {
    std::string path = RecordingPath("killed");
    ASSERT_NO_FATAL_FAILURE(StartRecorded(path));
    Hold("Right");
    std::this_thread::sleep_for(2s);
    Hold("space");
    std::this_thread::sleep_for(10s);
    Hold("");
    kill(game_->Pid(), SIGKILL);
    EXPECT_EQ(game_->Wait(Patience), -1);
    ASSERT_NO_FATAL_FAILURE(ExpectSameOnTheSimulatedPc(path, EndKind::Cut));
    std::string error;
    auto cut = LoadRecording(path, error);
    ASSERT_TRUE(cut) << error;
    EXPECT_GE(cut->end.time, 5 * MicrosPerSecond) << "less than its first seconds";
    EXPECT_LT(lasersLeft_, 30) << "the shots are not in what was kept";
    std::filesystem::remove(path);
}

// A player's random keys, as a hand on a keyboard gives them: short space presses, arrows and
// the keypad with NumLock on and off, the modifiers, Tab and Backspace, keys held together and
// held into their repeats. Recorded in the window, the game replays on the simulated PC exactly.
TEST_F(RecordedWindow, RandomKeysWithShortPressesReplayExactly) {
    std::string path = RecordingPath("random-keys");
    ASSERT_NO_FATAL_FAILURE(StartRecorded(path));
    const std::vector<std::string> pool = {"space",   "space",    "space", "space",     "Left",
                                           "Right",   "KP_4",     "KP_6",  "KP_8",      "KP_2",
                                           "Up",      "Num_Lock", "Tab",   "BackSpace", "Control_L",
                                           "Shift_L", "Shift_R",  "Alt_L", "a",         "Return"};
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> shortHold(35, 120), longHold(120, 900), gap(0, 150);
    constexpr int Seconds = 90;
    // In pieces of a few seconds each: an xdotool run may take at most ten.
    std::vector<std::vector<std::string>> pieces(1);
    for (int ms = 0; ms < Seconds * 1000;) {
        if (ms > 5000 * static_cast<int>(pieces.size())) pieces.emplace_back();
        std::vector<std::string>& script = pieces.back();
        std::string key = pool[pick(rng)];
        int hold = rng() % 4 ? shortHold(rng) : longHold(rng);
        auto pause = [&](int t) {
            script.insert(script.end(), {"sleep", std::to_string(t / 1000.0)});
            ms += t;
        };
        script.insert(script.end(), {"keydown", key});
        if (key != "space" && rng() % 4 == 0) {  // held while the space bar is tapped
            pause(gap(rng) / 3);
            script.insert(script.end(), {"keydown", "space"});
            pause(hold);
            script.insert(script.end(), {"keyup", "space"});
        } else {
            pause(hold);
        }
        script.insert(script.end(), {"keyup", key});
        pause(gap(rng));
    }
    for (const auto& piece : pieces) ASSERT_TRUE(display_.XDoTool(piece));
    kill(game_->Pid(), SIGTERM);
    EXPECT_EQ(game_->Wait(Patience), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectSameOnTheSimulatedPc(path, EndKind::Host));
    std::filesystem::remove(path);
}

}  // namespace

namespace {

// The volume option scales what is heard, in percent of the sound's full level; 0 is silence.
TEST_F(RealWindow, TheVolumeOptionScalesTheSound) {
    auto peakAt = [&](const std::string& volume) {
        SCOPED_TRACE("--volume " + volume);
        std::string path = (std::filesystem::temp_directory_path() /
                            ("vorngame-sound-" + volume + "-" + std::to_string(getpid()) + ".f32"))
                               .string();
        Launch({"--volume", volume}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path});
        EXPECT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }));
        display_.XDoTool({"key", "space"});
        EXPECT_TRUE(Shows([&](const Photo& p) { return Playing(p); }));
        std::this_thread::sleep_for(FirstHop);  // the helicopter's first hop and its tones
        display_.AskToClose(*window_);
        EXPECT_EQ(game_->Wait(Patience), 0);
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::filesystem::remove(path);
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        EXPECT_GT(samples.size(), 48000u) << "less than a second reached the device";
        float peak = 0;
        for (float v : samples) peak = std::max(peak, std::fabs(v));
        return peak;
    };
    const float full = peakAt("100");
    ASSERT_GT(full, 0.05f) << "no tone was heard";
    EXPECT_NEAR(peakAt("50") / full, 0.5f, 0.02f);
    EXPECT_EQ(peakAt("0"), 0.0f);
}

// The PC the game runs on, as its recording says it was: with the FM card or without.
TEST_F(RealWindow, TheSoundOptionChoosesThePcsCard) {
    struct Case {
        std::vector<std::string> args;
        bool card;
    };
    for (const Case& c : {Case{{}, true}, Case{{"--sound", "adlib"}, true},
                          Case{{"--sound", "speaker"}, false}, Case{{"--sound=none"}, false}}) {
        std::string name = c.args.empty() ? "default" : c.args.back();
        SCOPED_TRACE(name);
        std::string path = RecordingPath("card-" + name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--record", path});
        ASSERT_NO_FATAL_FAILURE(Launch(args));
        ASSERT_TRUE(Shows([&](const Photo& p) { return AnyIn(p, LightRed, 80, 415, 300, 425); }));
        display_.AskToClose(*window_);
        ASSERT_EQ(game_->Wait(Patience), 0);
        std::string error;
        auto recorded = LoadRecording(path, error);
        std::filesystem::remove(path);
        ASSERT_TRUE(recorded) << error;
        EXPECT_EQ(recorded->settings.soundCard, c.card);
    }
}

}  // namespace
