// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/X11Watch.h"

#include <SDL_syswm.h>
#if defined(VORN_HAS_XLIB)  // the watch is X11's alone
#include <poll.h>
#include <unistd.h>
#endif

#include <array>
#include <atomic>
#include <bitset>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "pc/Keyboard.h"

#if defined(VORN_HAS_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlibint.h>  // XESetWireToEvent: key events looked at as Xlib reads them
#if defined(VORN_HAS_XI)
#include <X11/extensions/XInput2.h>
#endif
#undef min
#undef max

#include "frontends/sdl/X11KeyRepeat.h"
#endif

namespace host {

namespace {

std::function<void()>& LastWords() {
    static std::function<void()> words;
    return words;
}

}  // namespace

void OnDisplayLost(std::function<void()> lastWords) { LastWords() = std::move(lastWords); }

#if defined(VORN_HAS_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
namespace {

::Display* display = nullptr;
::Window watched = 0;
std::atomic<bool> gone{false};
int (*previousErrorHandler)(::Display*, XErrorEvent*) = nullptr;

// A last line that must not wait for a reader: written only if standard error takes it now.
void SayIfReady(const char* line) {
    pollfd ready{STDERR_FILENO, POLLOUT, 0};
    if (poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT)) {
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, line, std::strlen(line));
    }
}

int OnError(::Display* from, XErrorEvent* error) {
    // Requests about the window after it was destroyed fail; once it is gone, so may the
    // window system's clean-up of it.
    if ((error->resourceid == watched && watched != 0) || gone) {
        gone = true;
        return 0;
    }
    return previousErrorHandler ? previousErrorHandler(from, error) : 0;
}

int OnIoError(::Display*) {
    SayIfReady("Vorngame: the connection to the X display was lost\n");
    if (auto words = std::exchange(LastWords(), nullptr)) words();
    _exit(DisplayLostExitCode);  // Xlib cannot go on, nor may this return
}

// More events waiting than the PC's keyboard holds and the queue is thinned before SDL looks at
// them one by one (its handling of a key event is most of a flood's cost): the keyboard would
// overrun on the rest.
constexpr int KeyFloodQueue = static_cast<int>(KeyboardBufferBytes);
constexpr int KeyCodes = 256;

// The window system's events read since last asked.
int seen = 0;

// Key events read while the queue already held more than the PC's keyboard: of each key only
// the last is kept, here, and Xlib's queue (which keeps whatever memory it once grew to) grows
// no further, however fast the flood and however long the events gather before they are read.
std::array<std::optional<XEvent>, KeyCodes> aside;
bool anyAside = false;
std::array<Bool (*)(::Display*, XEvent*, xEvent*), 2> plainKey{};
Bool (*plainFocusOut)(::Display*, XEvent*, xEvent*) = nullptr;

// The keys down as the window system's events say. With the detectable repeat SDL asks XKB for,
// a held key's repeats come as presses alone: they are dropped as they are read, since the PC's
// keyboard repeats by itself and SDL would only mark them repeats, after a text lookup and a
// window property for the window manager, whose change comes back as one more event to wake for.
// Without it a repeat comes as a release and a press, and is left to SDL.
std::bitset<KeyCodes> downOnWire;

// A key pressed in the window shows it has the keyboard, until the window is told it lost it.
bool keyboardHere = false;
std::optional<X11KeyRepeat> repeat;

Bool KeyFromWire(::Display* from, XEvent* e, xEvent* wire) {
    bool press = (wire->u.u.type & 0x7F) == KeyPress;
    if (!plainKey[press ? 0 : 1](from, e, wire)) return False;
    ++seen;
    const unsigned code = e->xkey.keycode & 0xFF;
    keyboardHere = keyboardHere || press;
    if (press && downOnWire[code]) return False;
    downOnWire[code] = press;
    auto& latest = aside[code];
    if (QLength(from) <= KeyFloodQueue) {
        latest.reset();  // this one comes after it
        return True;
    }
    latest = *e;
    anyAside = true;
    return False;
}

// Keys let go of while another window has the keyboard send this window no release.
Bool FocusOutFromWire(::Display* from, XEvent* e, xEvent* wire) {
    downOnWire.reset();
    keyboardHere = false;
    return plainFocusOut(from, e, wire);
}

void ThinKeyFlood() {
    int queued = display ? XEventsQueued(display, QueuedAlready) : 0;
    if (queued <= KeyFloodQueue && !anyAside) return;
    // Of each key only its last event matters: the PC's keyboard would overrun on the others.
    std::vector<XEvent> kept;
    std::vector<XEvent> lastOfKey;
    std::array<int, KeyCodes> slot;
    slot.fill(-1);
    auto keep = [&](const XEvent& e) {
        int& at = slot[e.xkey.keycode & 0xFF];
        if (at < 0) {
            at = static_cast<int>(lastOfKey.size());
            lastOfKey.push_back(e);
        } else {
            lastOfKey[static_cast<std::size_t>(at)] = e;
        }
    };
    bool whole = true;
    for (; queued > 0; --queued) {
        // The thinning stops at an extension's event (the input extension's pointer motion):
        // its data lives in Xlib's store only until the next event is taken, so it must stay
        // in the queue for SDL to take it with its data.
        XEvent next;
        XPeekEvent(display, &next);
        if (next.type == GenericEvent) {
            whole = false;
            break;
        }
        XEvent e;
        XNextEvent(display, &e);
        if (e.type != KeyPress && e.type != KeyRelease) {
            kept.push_back(e);
            continue;
        }
        keep(e);
    }
    // The keys set aside came after the whole queue: they join it once it was thinned whole.
    if (whole && anyAside) {
        for (auto& latest : aside)
            if (latest) keep(*std::exchange(latest, std::nullopt));
        anyAside = false;
    }
    // Put back in front of what comes later: the other events in their order, then the keys.
    for (auto it = lastOfKey.rbegin(); it != lastOfKey.rend(); ++it) XPutBackEvent(display, &*it);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) XPutBackEvent(display, &*it);
}

}  // namespace

void WatchX11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display = info.info.x11.display;
    watched = info.info.x11.window;
    previousErrorHandler = XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnIoError);
    // The window's destruction comes as a window-system event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    plainKey[0] = XESetWireToEvent(display, KeyPress, KeyFromWire);
    plainKey[1] = XESetWireToEvent(display, KeyRelease, KeyFromWire);
    plainFocusOut = XESetWireToEvent(display, FocusOut, FocusOutFromWire);
    repeat.emplace(display);
#if defined(VORN_HAS_XI)
    // SDL asks for the pointer's raw motions over the whole screen, which only a relative mouse
    // mode uses and the game never does: every move of the pointer, over any window, would wake
    // the game, and a stopped game would find them waiting among a flood's keys, where its
    // thinning stops (an extension's event stays in place for SDL to take its data).
    XIEventMask none{XIAllMasterDevices, 0, nullptr};
    XISelectEvents(display, DefaultRootWindow(display), &none, 1);
#endif
}

bool IsX11WindowDestroyed(const SDL_SysWMmsg& msg) {
    if (msg.subsystem != SDL_SYSWM_X11 || watched == 0) return false;
    const XEvent& e = msg.msg.x11.event;
    if (e.type != KeyPress && e.type != KeyRelease) ++seen;  // keys are counted as read
    // SDL is about to handle one event of its queue: the rest is thinned first.
    ThinKeyFlood();
    // Outside Xlib's reading of events, where no request may be made.
    repeat->Follow(keyboardHere);
    if (e.type != DestroyNotify || e.xdestroywindow.window != watched) return false;
    gone = true;
    return true;
}

bool X11WindowGone() { return gone; }

int X11EventsSeen() { return std::exchange(seen, 0); }

void SettleX11() {
    if (display) {
        repeat.reset();
        keyboardHere = false;
        XSync(display, False);
        XESetWireToEvent(display, KeyPress, plainKey[0]);
        XESetWireToEvent(display, KeyRelease, plainKey[1]);
        XESetWireToEvent(display, FocusOut, plainFocusOut);
        downOnWire.reset();
    }
    display = nullptr;
    watched = 0;
}
#else
void WatchX11Window(SDL_Window*) {}
bool IsX11WindowDestroyed(const SDL_SysWMmsg&) { return false; }
bool X11WindowGone() { return false; }
int X11EventsSeen() { return 0; }
void SettleX11() {}
#endif

}  // namespace host
