// SPDX-License-Identifier: GPL-2.0-or-later
// The window's pixels in memory shared with a local X server, handed over without a round trip:
// each changed rectangle goes out as one request, and the game's thread goes on at once instead
// of waiting for the server to answer (as SDL's window surface does for every frame). The server
// copies the pixels as it takes each request, in order: a later drawing into them can only show
// a newer picture there, which the request that follows it puts right, and nothing waits on it.
// Where the window is not on X11, the server is remote or lacks shared memory, or its pixels are
// not 32-bit true colour, there is none, and SDL's window surface is used.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/sdl/Presenter.h"

namespace host {

class X11Canvas {
public:
    // The canvas for the window, or nullptr where there can be none.
    static std::unique_ptr<X11Canvas> For(SDL_Window* window);
    ~X11Canvas();
    X11Canvas(const X11Canvas&) = delete;
    X11Canvas& operator=(const X11Canvas&) = delete;

    // Pixels of w×h; new ones (their picture lost) when the size changed, then true. False when
    // none could be had; the caller then takes SDL's surface.
    bool Fit(int w, int h, bool& renewed);
    // The pixels to draw into, the palette's colours and the border in the window's format.
    PixelTarget Target() const;
    // Shows these rectangles of the pixels in the window.
    void Put(const std::vector<SDL_Rect>& rects);

    struct Shared;  // the X server's and this process's view of the pixels

private:
    X11Canvas() = default;
    void Release();

    std::unique_ptr<Shared> shared_;
};

}  // namespace host
