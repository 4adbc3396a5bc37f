// SPDX-License-Identifier: GPL-2.0-or-later
// The window as the host draws into it, opened in this process on a virtual display: a frame's
// changes reach the screen by themselves. The host sleeps after showing a frame until its next
// deadline or event (a second, in a wait for a key): a change held back until it next calls on
// the window system would leave the window that far behind the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/Framebuffer.h"
#include "host/XSession.h"
#include "frontends/sdl/Letterbox.h"
#include "frontends/sdl/Window.h"

using namespace xtest;

// In a sanitizer build, the system's D-Bus library (SDL's video, for the screen saver) keeps a
// block to the end, here in the test's own process as in the game's (lsan.supp): not a leak of
// the window's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

constexpr auto Patience = 5s;
// The EGA/VGA default palette's colours 1 and 14, and the picture's colour values for them.
constexpr std::uint32_t Blue = 0x0000AA, Yellow = 0xFFFF55;
constexpr std::uint8_t BlueValue = 1, YellowValue = 14;

struct Server {
    const char* name;
    std::vector<std::string> options;
};
void PrintTo(const Server& s, std::ostream* out) { *out << s.name; }

// The same on a local server that shares the window's pixels and on one without shared memory
// (SDL's window surface).
class WindowShow : public ::testing::TestWithParam<Server> {
protected:
    WindowShow() : display_(1280, 1024, GetParam().options) {}

    void SetUp() override {
        if (auto missing = MissingTools()) GTEST_SKIP() << "no real-window test: " << *missing;
        ASSERT_TRUE(display_.Ok()) << "Xvfb did not start";
        // This process's SDL opens its window on the virtual display, and only there.
        for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER"})
            if (const char* value = std::getenv(name)) before_.emplace_back(name, value);
        setenv("DISPLAY", display_.Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::string reason;
        window_ = host::Window::Open(reason, 1);
        ASSERT_TRUE(window_) << reason;
        ASSERT_TRUE(WaitFor(
            [&] { return (id_ = display_.FindWindow(host::WindowTitle)).has_value(); }, Patience));
    }
    void TearDown() override {
        window_.reset();
        unsetenv("DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        for (const auto& [name, value] : before_) setenv(name.c_str(), value.c_str(), 1);
    }

    // The shown colour of picture pixel (x, y).
    std::uint32_t Shown(int x, int y) {
        Geometry g = display_.Where(*id_);
        host::PictureRect r = host::Letterbox(g.w, g.h);
        int scale = r.w / Framebuffer::Width;
        return display_.Photograph().At(g.x + r.x + x * scale + scale / 2,
                                        g.y + r.y + y * scale + scale / 2);
    }

    Display display_;
    std::unique_ptr<host::Window> window_;
    std::optional<unsigned long> id_;
    std::vector<std::pair<std::string, std::string>> before_;
};

TEST_P(WindowShow, AFramesChangeReachesTheScreenWithNothingMoreFromTheHost) {
    Framebuffer fb;
    for (int y = 0; y < Framebuffer::Height; ++y) fb.FillRun(0, y, Framebuffer::Width, BlueValue);
    // A whole picture first, shown again until the server has the window mapped and drawn.
    ASSERT_TRUE(WaitFor(
        [&] {
            window_->Show(fb, true);
            return Shown(320, 240) == Blue;
        },
        Patience))
        << "the whole picture is not shown";

    // A bar changes, as a frame of play changes: shown, then the host would sleep.
    for (int y = 100; y < 110; ++y) fb.FillRun(100, y, 100, YellowValue);
    window_->Show(fb, false);
    EXPECT_TRUE(WaitFor([&] { return Shown(150, 105) == Yellow; }, Patience))
        << "the frame's change stayed with the host, unseen";
    EXPECT_EQ(Shown(320, 240), Blue) << "the picture around the change was lost";
}

INSTANTIATE_TEST_SUITE_P(Servers, WindowShow,
                         ::testing::Values(Server{"SharedPixels", {}},
                                           Server{"WithoutSharedMemory",
                                                  {"-extension", "MIT-SHM"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
