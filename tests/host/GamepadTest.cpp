// SPDX-License-Identifier: GPL-2.0-or-later
// A game controller as the PC keyboard's keys, with SDL's virtual controller plugged in and out;
// and in the player's PC itself, its window on Xvfb, across a pause.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "frontends/sdl/CommandLine.h"
#include "dos/Graph.h"
#include "dos/System.h"
#include "frontends/sdl/Gamepads.h"
#include "frontends/sdl/HostPc.h"
#include "frontends/sdl/Window.h"
#include "frontends/sim/Simulation.h"
#include "host/XSession.h"

namespace {

constexpr Micros Ms = MicrosPerMilli;

// The PC's keyboard controller, the host's controllers, and SDL's events between them.
class Gamepad : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");  // the virtual one alone matters here
        ASSERT_TRUE(pads_.Start()) << SDL_GetError();
        pc_.WatchKeyBytes([this](Micros, std::uint8_t b) { bytes_.push_back(b); });
    }
    void TearDown() override {
        while (!plugged_.empty()) Unplug();
    }

    void Plug() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        ASSERT_NE(j, nullptr) << SDL_GetError();
        plugged_.push_back(j);
        Pump();
    }
    void Unplug() {
        SDL_Joystick* j = plugged_.back();
        plugged_.pop_back();
        SDL_JoystickID id = SDL_JoystickInstanceID(j);
        SDL_JoystickClose(j);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        Pump();
    }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(plugged_.back(), b, down ? 1 : 0);
        Pump();
    }
    void Axis(SDL_GameControllerAxis a, Sint16 v) {
        SDL_JoystickSetVirtualAxis(plugged_.back(), a, v);
        Pump();
    }
    // Lets SDL read the controllers, hands their events over, and lets the keyboard send.
    void Pump() {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (host::Gamepads::IsGamepadEvent(e)) pads_.Handle(e, keys_, pc_, pc_.Now());
        pc_.AdvanceTo(pc_.Now() + 10 * Ms);
    }
    std::vector<std::uint8_t> Sent() { return std::exchange(bytes_, {}); }

    Simulation sim_;  // a PC not running a program
    Machine& pc_ = sim_.Pc();
    host::KeyEntry keys_;
    host::Gamepads pads_;
    std::vector<SDL_Joystick*> plugged_;
    std::vector<std::uint8_t> bytes_;
};

using Bytes = std::vector<std::uint8_t>;

TEST_F(Gamepad, ButtonsAreTheArrowsSpaceAndEsc) {
    ASSERT_NO_FATAL_FAILURE(Plug());
    ASSERT_TRUE(pads_.Any());
    struct Case {
        SDL_GameControllerButton button;
        Bytes bytes;  // press, then release
    };
    for (const Case& c :
         {Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0xE0, 0x4B, 0xE0, 0xCB}},
          Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {0xE0, 0x4D, 0xE0, 0xCD}},
          Case{SDL_CONTROLLER_BUTTON_DPAD_UP, {0xE0, 0x48, 0xE0, 0xC8}},
          Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, {0xE0, 0x50, 0xE0, 0xD0}},
          Case{SDL_CONTROLLER_BUTTON_A, {0x39, 0xB9}},
          Case{SDL_CONTROLLER_BUTTON_START, {0x01, 0x81}},
          Case{SDL_CONTROLLER_BUTTON_BACK, {0x01, 0x81}}, Case{SDL_CONTROLLER_BUTTON_B, {}}}) {
        Button(c.button, true);
        Button(c.button, false);
        EXPECT_EQ(Sent(), c.bytes) << SDL_GameControllerGetStringForButton(c.button);
    }
}

// pad.fire = a, x and the like: the buttons named send the PC key, the others keep theirs.
TEST_F(Gamepad, RemappedButtonsSendThePcKeysScanCodes) {
    host::HostSettings settings;
    std::string error;
    ASSERT_TRUE(
        host::ParseConfig("pad.fire = a, x\npad.quit = b\npad.left = leftshoulder\n"
                          "pad.right = dpleft\n",
                          settings, error))
        << error;
    keys_.UseLayout(host::KeyLayout(settings.remapping));
    ASSERT_NO_FATAL_FAILURE(Plug());
    struct Case {
        SDL_GameControllerButton button;
        Bytes bytes;  // press, then release
    };
    for (const Case& c :
         {Case{SDL_CONTROLLER_BUTTON_X, {0x39, 0xB9}}, Case{SDL_CONTROLLER_BUTTON_A, {0x39, 0xB9}},
          Case{SDL_CONTROLLER_BUTTON_B, {0x01, 0x81}},
          Case{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {0xE0, 0x4B, 0xE0, 0xCB}},
          Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0xE0, 0x4D, 0xE0, 0xCD}},
          Case{SDL_CONTROLLER_BUTTON_START, {0x01, 0x81}}, Case{SDL_CONTROLLER_BUTTON_Y, {}}}) {
        Button(c.button, true);
        Button(c.button, false);
        EXPECT_EQ(Sent(), c.bytes) << SDL_GameControllerGetStringForButton(c.button);
    }
    // Two buttons for one key: it goes up when the last of them does.
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Button(SDL_CONTROLLER_BUTTON_X, true);
    Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Sent(), Bytes{0x39});
    Button(SDL_CONTROLLER_BUTTON_X, false);
    EXPECT_EQ(Sent(), Bytes{0xB9});
}

TEST_F(Gamepad, TheLeftStickLeansIntoAnArrowAndTheDPadAndStickHoldItTogether) {
    ASSERT_NO_FATAL_FAILURE(Plug());
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 8000);  // resting off centre: nothing
    EXPECT_EQ(Sent(), Bytes{});
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0x4D}));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 14000);  // between the two lines: still held
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(Sent(), Bytes{}) << "the D-pad still holds the right arrow";
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0xCD}));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);  // straight across to the left
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0x4B, 0xE0, 0x50}));
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);  // the right stick is nothing
    EXPECT_EQ(Sent(), Bytes{});
}

// The stick leans into an arrow past half its travel and lets go of it below three eighths: a
// stick resting off centre does nothing, and one held near the line does not flicker.
TEST_F(Gamepad, TheStickPressesPastHalfItsTravelAndLetsGoBelowThreeEighths) {
    ASSERT_NO_FATAL_FAILURE(Plug());
    struct Step {
        Sint16 at;
        Bytes sent;
    };
    for (const Step& s :
         {Step{15000, {}}, Step{-15000, {}}, Step{17000, {0xE0, 0x4D}}, Step{13000, {}},
          Step{16500, {}}, Step{11000, {0xE0, 0xCD}}, Step{-17000, {0xE0, 0x4B}}, Step{-13000, {}},
          Step{-11000, {0xE0, 0xCB}}}) {
        Axis(SDL_CONTROLLER_AXIS_LEFTX, s.at);
        EXPECT_EQ(Sent(), s.sent) << "the stick at " << s.at;
    }
}

TEST_F(Gamepad, PluggedInWhilePlayingAndUnpluggedWithKeysHeldLetsGo) {
    EXPECT_FALSE(pads_.Any());
    ASSERT_NO_FATAL_FAILURE(Plug());
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_EQ(Sent(), (Bytes{0x39, 0xE0, 0x4B}));
    Unplug();
    EXPECT_FALSE(pads_.Any());
    EXPECT_FALSE(pc_.Keys().IsDown(keys::Space));
    EXPECT_FALSE(pc_.Keys().IsDown(keys::Left));
    Bytes released = Sent();
    EXPECT_EQ(released.size(), 3u);  // 0xB9 and E0 CB, in either order
    // And once more: a second controller is as good as the first.
    ASSERT_NO_FATAL_FAILURE(Plug());
    Button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(Sent(), (Bytes{0x01}));
}

// The program for the PC below: the graphics opened, then the space bar's make code and then its
// break code looked for at port 0x60, for at most a minute of the PC's time.
std::atomic<bool> spacePressed{false};

void WatchTheSpaceBar() {
    RegisterBGIdriver(LinkedEGAVGA);
    Integer driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    for (int waited = 0; waited < 60000; waited += 5) {
        Byte code = PortIn(0x60);
        if (code == 0x39) spacePressed = true;
        if (spacePressed && code == 0xB9) Halt(0);
        Delay(5);
    }
    Halt(1);
}

// The player's PC with SDL's virtual controller plugged in, as a player uses it: A pressed, the
// PC paused, A let go of, the PC resumed. 0 when the program saw both, else why not (on stderr).
int PlayWithThePad() {
    using namespace std::chrono_literals;
    xtest::Display display;
    if (!display.Ok()) return std::fprintf(stderr, "Xvfb did not start\n"), 3;
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 3;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!pad) return std::fprintf(stderr, "no virtual controller: %s\n", SDL_GetError()), 3;
    host::HostPc pc;
    const char* gaveUp = "";  // the step the player gave up at
    std::thread player([&] {
        std::optional<unsigned long> window;
        if (!xtest::WaitFor(
                [&] { return (window = display.FindWindow(host::WindowTitle)).has_value(); }, 30s))
            return void(gaveUp = "no window within 30 s");
        // The keyboard's focus on it, as a click into it gives: SDL hears controllers only in
        // the focused window, and a busy machine has been seen to leave it without.
        display.PointAt(*window);
        display.Focus(*window);
        // Pressed again until the program sees it: a button already down when the host opens
        // the controller is no press.
        bool seen = false;
        for (auto until = std::chrono::steady_clock::now() + 30s;
             !seen && std::chrono::steady_clock::now() < until;) {
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
            seen = xtest::WaitFor([&] { return spacePressed.load(); }, 1s);
            if (!seen) SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
        }
        if (!seen) return void(gaveUp = "A pressed for 30 s, and never seen");
        display.XDoTool({"key", "Pause"});
        if (!xtest::WaitFor([&] { return display.FindWindow(host::PausedTitle).has_value(); }, 30s))
            return void(gaveUp = "no pause within 30 s");
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
        // Taken among the paused PC's events, which it looks at once a second at least, before
        // the resume (else it would come after it, as any other).
        std::this_thread::sleep_for(1500ms);
        display.XDoTool({"key", "Pause"});
    });
    int code = pc.Run(WatchTheSpaceBar);
    player.join();
    if (!spacePressed)
        return std::fprintf(stderr, "the controller's A never reached the PC (%s)\n", gaveUp), 2;
    if (code != 0)
        return std::fprintf(stderr, "A let go of during the pause never came (%s)\n", gaveUp), 1;
    return 0;
}

// The program for the PC below: the graphics opened, then the keys typed counted as the game's
// title reads them, waiting for each, until Esc.
std::atomic<int> spacesTyped{0};

void CountTheSpaces() {
    RegisterBGIdriver(LinkedEGAVGA);
    Integer driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    for (;;) {
        char c = ReadKey();
        if (c == 27) Halt(0);
        if (c == ' ') ++spacesTyped;
    }
}

// Quick taps of A while the program waits for a key: the host looks at a plugged-in controller
// every 8 ms even then, so taps of 40 ms are not lost (a very busy machine may lose a few).
int TapThePad() {
    using namespace std::chrono_literals;
    xtest::Display display;
    if (!display.Ok()) return std::fprintf(stderr, "Xvfb did not start\n"), 3;
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 3;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!pad) return std::fprintf(stderr, "no virtual controller: %s\n", SDL_GetError()), 3;
    constexpr int Taps = 10, AtLeast = 7;
    host::HostPc pc;
    std::thread player([&] {
        std::optional<unsigned long> window;
        if (xtest::WaitFor(
                [&] { return (window = display.FindWindow(host::WindowTitle)).has_value(); }, 30s))
            display.Focus(*window);  // as above
        // The first tap once the host has the controller: pressed again until one is seen.
        bool seen = false;
        for (auto until = std::chrono::steady_clock::now() + 30s;
             !seen && std::chrono::steady_clock::now() < until;) {
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
            std::this_thread::sleep_for(40ms);
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
            seen = xtest::WaitFor([&] { return spacesTyped.load() > 0; }, 1s);
        }
        const int before = spacesTyped;
        for (int i = 0; i < Taps; ++i) {
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
            std::this_thread::sleep_for(40ms);
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
            std::this_thread::sleep_for(200ms);
        }
        xtest::WaitFor([&] { return spacesTyped.load() >= before + Taps; }, 2s);
        spacesTyped -= before;
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);  // Esc
    });
    int code = pc.Run(CountTheSpaces);
    player.join();
    if (code != 0) return std::fprintf(stderr, "the program did not end on Start\n"), 2;
    if (spacesTyped < AtLeast)
        return std::fprintf(stderr, "%d of %d taps reached the PC\n", spacesTyped.load(), Taps), 1;
    return 0;
}

// In a process of its own: the player's PC takes over the process's signals and X handlers.
TEST(GamepadOnThePlayersPc, ItsButtonReachesTheGameAndALetGoDuringPauseComesAtTheResume) {
    if (auto missing = xtest::MissingTools()) GTEST_SKIP() << "no window test: " << *missing;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(PlayWithThePad()), ::testing::ExitedWithCode(0), "");
}

TEST(GamepadOnThePlayersPc, QuickTapsReachTheGameWhileItWaitsForAKey) {
    if (auto missing = xtest::MissingTools()) GTEST_SKIP() << "no window test: " << *missing;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(TapThePad()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
