// SPDX-License-Identifier: GPL-2.0-or-later
// The game's window on the player's screen: the framebuffer's shown colours at a whole scale,
// letterboxed on black, resizable, fullscreen on request. It draws into the window's own
// pixels (shared with the X server where it can, else SDL's window surface) and hands over
// only the changed rectangles.
#pragma once
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/Time.h"
#include "pc/Framebuffer.h"
#include "frontends/sdl/Presenter.h"
#include "frontends/sdl/X11Canvas.h"

namespace host {

inline constexpr char WindowTitle[] = " THE VORNAKEL ";
inline constexpr char PausedTitle[] = " THE VORNAKEL  (paused: Pause resumes) ";

class Window {
public:
    // Starts SDL video and opens the window at `scale` (unset: the largest that fits), in
    // fullscreen if asked; nullptr when there is no display, with SDL's reason in `reason`.
    // Whether there is a display to open a window on; SDL's reason in `reason` when not.
    static bool DisplayThere(std::string& reason);
    static std::unique_ptr<Window> Open(std::string& reason, std::optional<int> scale = {},
                                        bool fullscreen = false);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows what changed in the framebuffer; all of it, borders too, when `whole` (the window
    // was uncovered or resized).
    void Show(const Framebuffer& fb, bool whole);
    void ToggleFullscreen();
    // The title says whether the PC is paused.
    void SetPaused(bool paused);
    // The pointer moved to (x, y) in window coordinates: hidden over the picture in fullscreen.
    void PointerAt(int x, int y);
    // One refresh of the display the window is on.
    Micros RefreshInterval() const;
    // A descriptor that is readable when the window system has events for the window, where
    // the window system has one (X11): a wait on it wakes exactly at its deadline.
    std::optional<int> EventDescriptor() const;

private:
    Window(SDL_Window* window, std::unique_ptr<X11Canvas> x11)
        : window_(window), x11_(std::move(x11)) {}
    // Draws what changed (all of it when `whole`) and hands it over: true, or false when the
    // shared pixels cannot be had (then SDL's surface is used from now on).
    bool ShowOnX11(const Framebuffer& fb, bool whole);
    void ShowOnSurface(const Framebuffer& fb, bool whole);
    void Draw(const Framebuffer& fb, const PixelTarget& target, bool whole);
    void UpdateCursor();
    bool WindowManaged() const;

    SDL_Window* window_;
    std::unique_ptr<X11Canvas> x11_;  // none: SDL's window surface
    SDL_Surface* canvas_ = nullptr;   // 32-bit stand-in when the window's pixels are not
    SDL_Surface* surface_ = nullptr;  // the window's pixels as last drawn into
    int surfaceW_ = 0, surfaceH_ = 0;
    Presenter presenter_;
    std::vector<SDL_Rect> rects_;  // what the last drawing changed, handed to the window system
    bool fullscreen_ = false;
    // Without a window manager no one carries out SDL's fullscreen request; the window then
    // covers the display itself, and goes back to where it was and its size.
    bool covering_ = false;
    SDL_Rect windowed_{};
    int pointerX_ = -1, pointerY_ = -1;
};

}  // namespace host
