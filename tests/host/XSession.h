// SPDX-License-Identifier: GPL-2.0-or-later
// A virtual X display (Xvfb) for tests of the real window, with what a test does to it: start a
// program on it, photograph it, press keys (xdotool), ask a window to close as a window
// manager would.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace xtest {

using namespace std::chrono_literals;

// Why the X tools cannot be used here, or nothing when they can.
std::optional<std::string> MissingTools();

// A running child process; its standard output and error go to the files given, else nowhere
// and to the test's own. With `stopsHeldBack` it starts with SIGINT and SIGTERM blocked, so
// that one sent before its first instruction waits for it.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& out = "/dev/null", const std::string& err = "",
          bool stopsHeldBack = false);
    ~Child();  // kills it if it still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Running();
    // The exit code, once it has exited within `timeout`; -1 for a signal.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_;
    std::optional<int> status_;
};

// Picture colours as 0xRRGGBB.
struct Photo {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Geometry {
    int x, y, w, h;  // the window's inside, on the screen
};

class Display {
public:
    // Starts Xvfb on a free display number, with a screen of this size and these options of
    // its own (e.g. {"-extension", "MIT-SHM"}: a server without shared memory).
    explicit Display(int width = 1280, int height = 1024,
                     const std::vector<std::string>& serverOptions = {});
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool Ok() const { return xdisplay_ != nullptr; }
    const std::string& Name() const { return name_; }

    // The window with this title, once it is there.
    std::optional<unsigned long> FindWindow(const std::string& title);
    Geometry Where(unsigned long window);
    Photo Photograph();
    // Runs xdotool on this display, e.g. {"key", "space"}; true when it succeeded.
    bool XDoTool(const std::vector<std::string>& args);
    // The pointer to the middle of the window: keys from xdotool and XTest go to the window
    // under the pointer.
    void PointAt(unsigned long window);
    // The window's icon as it gives it to the window manager (_NET_WM_ICON): width, height,
    // then 0xAARRGGBB pixels row by row; empty when it has none.
    std::vector<std::uint32_t> Icon(unsigned long window);
    // Whether a window manager takes windows now: it has framed a window of ours mapped since
    // (its name on the root window comes before it takes the requests to map one, and a request
    // made while it starts can be lost).
    bool WindowManaged();
    // Sends WM_DELETE_WINDOW, as the window manager's close button does.
    void AskToClose(unsigned long window);
    // Presses and releases the key of this keysym name `pairs` times, as fast as XTest sends
    // them (as a remote desktop's paste or a stuck macro tool does); with `thenPress`, that key
    // is pressed last, and held; with `pairsPerMove`, the pointer is moved a pixel to and fro
    // after every so many pairs, as a hand on the mouse meanwhile.
    void FloodKeys(const std::string& keysym, int pairs, const std::string& thenPress = "",
                   int pairsPerMove = 0);
    // The keyboard to a window of another program (one of its own, made the first time), as a
    // window manager gives it to the window clicked; and back to `window`.
    void FocusElsewhere();
    void Focus(unsigned long window);
    // The keyboard's own repeat of a held key, as `xset r on|off` sets it.
    void AutoRepeat(bool on);
    // Whether the server repeats a held key now (XKB's repeat control).
    bool KeysRepeat();
    // Ends the connection of the program that owns the window, as xkill does.
    void KillClient(unsigned long window);
    // Stops the X server, as when the display goes away.
    void StopServer();

private:
    std::optional<Child> server_;
    std::string name_;
    void* xdisplay_ = nullptr;
    unsigned long probe_ = 0;      // the window WindowManaged asks to have framed
    unsigned long elsewhere_ = 0;  // the window FocusElsewhere gives the keyboard to
};

// Polls until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             std::chrono::milliseconds every = 50ms);

}  // namespace xtest
