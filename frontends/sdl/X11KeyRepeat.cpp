// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/X11KeyRepeat.h"

#include <X11/XKBlib.h>

namespace host {

namespace {

// Whether the server repeats held keys now (false too where it cannot say: no XKB).
bool Repeating(::Display* display) {
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard) return false;
    keyboard->device_spec = XkbUseCoreKbd;
    bool on = XkbGetControls(display, XkbControlsEnabledMask, keyboard) == Success &&
              (keyboard->ctrls->enabled_ctrls & XkbRepeatKeysMask) != 0;
    XkbFreeKeyboard(keyboard, 0, True);
    return on;
}

// What the server does with the repeat when this client goes: `on` puts it back on, else nothing.
void OnLeaving(::Display* display, bool on) {
    unsigned int controls = on ? XkbRepeatKeysMask : 0, values = controls;
    XkbSetAutoResetControls(display, XkbRepeatKeysMask, &controls, &values);
}

}  // namespace

void X11KeyRepeat::Follow(bool windowHasKeyboard) {
    if (windowHasKeyboard == here_) return;
    here_ = windowHasKeyboard;
    if (here_ && Repeating(display_)) {
        OnLeaving(display_, true);  // before it is off: it never stays off without this client
        XkbChangeEnabledControls(display_, XkbUseCoreKbd, XkbRepeatKeysMask, 0);
        held_ = true;
    } else if (!here_ && held_) {
        XkbChangeEnabledControls(display_, XkbUseCoreKbd, XkbRepeatKeysMask, XkbRepeatKeysMask);
        OnLeaving(display_, false);  // the player may turn it off later, with the game still open
        held_ = false;
    } else {
        return;
    }
    XFlush(display_);
}

}  // namespace host
