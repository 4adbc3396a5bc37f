// SPDX-License-Identifier: GPL-2.0-or-later
// The X server's repeat of a held key, off while the game's window has the keyboard: the PC's
// keyboard repeats by itself, and each of the server's repeats (25 a second for a space bar held
// through a game) would only wake the game to be dropped. XKB puts the repeat back should the game
// end without doing so itself (a crash, a kill): its auto-reset controls, kept by the server for
// each client. A repeat that was already off is left alone.
#pragma once

struct _XDisplay;  // Xlib's Display

namespace host {

class X11KeyRepeat {
public:
    explicit X11KeyRepeat(_XDisplay* display) : display_(display) {}
    ~X11KeyRepeat() { Follow(false); }
    X11KeyRepeat(const X11KeyRepeat&) = delete;
    X11KeyRepeat& operator=(const X11KeyRepeat&) = delete;

    // Whether the window has the keyboard now: a key was pressed in it since it last lost it.
    void Follow(bool windowHasKeyboard);

private:
    _XDisplay* display_;
    bool here_ = false;  // as last followed
    bool held_ = false;  // the repeat is off by this program's doing
};

}  // namespace host
