// SPDX-License-Identifier: GPL-2.0-or-later
// What SDL leaves to Xlib's own handlers, which end the process with their messages: the game's
// window destroyed by another program (xdotool windowclose, a window manager's kill) and the
// connection to the X server lost (xkill, the server gone). A destroyed window is noticed, and
// the host ends the program with DisplayLostExitCode; a lost connection ends the process at
// once with that code, after its last words. Either says one line on standard error.
#pragma once
#include <SDL.h>

#include <functional>

namespace host {

inline constexpr int DisplayLostExitCode = 3;  // 2 is a bad command line

// What must still be done when the connection is lost and the process ends at once (a
// recording's end written); it runs on the thread that was talking to the display.
void OnDisplayLost(std::function<void()> lastWords);
// Watches the window when it is on X11; does nothing elsewhere.
void WatchX11Window(SDL_Window* window);
// A window-system event SDL passes on, before it handles it: true when it is the watched
// window's destruction. A flood of key events (a remote desktop's paste, a stuck macro tool)
// waiting behind it is thinned first: SDL searches Xlib's whole queue for each key released,
// and Xlib never gives back the memory of a long queue. A held key's repeats never reach SDL:
// the PC's keyboard repeats by itself.
bool IsX11WindowDestroyed(const SDL_SysWMmsg& msg);
// The window system's events SDL took since last asked, however many the thinning left it (0
// where it is not X11).
int X11EventsSeen();
// Whether the watched window was destroyed from outside.
bool X11WindowGone();
// After the window is destroyed and before SDL closes the display, which gives errors back to
// Xlib's handler: the last errors about the window come here.
void SettleX11();

}  // namespace host
