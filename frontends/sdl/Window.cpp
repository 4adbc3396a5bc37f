// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/Window.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VORN_HAS_XLIB)
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/HeliIcon.h"
#include "frontends/sdl/Letterbox.h"
#include "frontends/sdl/QuietStderr.h"
#include "frontends/sdl/X11Watch.h"

namespace host {

namespace {

constexpr int DefaultRefreshHz = 60;
constexpr int TitleBarAllowance = 48;  // room for the window manager's frame

// SDL falls back to drivers that show nothing; they are no display for a player.
bool IsHeadless(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// SDL's X11 keyboard opens Xlib's input method, which reads the locale's whole compose table
// (thousands of sequences, a good part of SDL's start). The PC takes scan codes, never text: an
// empty table, unless the user named one. Set before SDL starts; besides Xlib, no thread of the
// game reads the environment, and the game starts no other program.
void WithoutComposeTable() {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
    setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
}

bool StartVideo(std::string& reason) {
    WithoutComposeTable();
    // A driver the user asked for by name is taken as it is.
    if (std::getenv("SDL_VIDEODRIVER")) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        reason = SDL_GetError();
        return false;
    }
    QuietStderr quiet;
    reason.clear();
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (IsHeadless(driver)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        if (!reason.empty()) reason += "; ";
        reason += std::string(driver) + ": " + SDL_GetError();
    }
    return false;
}

#if defined(__EMSCRIPTEN__)
// In a page the canvas keeps the picture's own pixels; the page scales it by a whole factor.
constexpr Uint32 WindowFlags = 0;
#else
constexpr Uint32 WindowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif

// The launcher's helicopter, from its pixel table.
void SetIcon(SDL_Window* window) {
    std::vector<std::uint32_t> argb(HeliIcon::Size * HeliIcon::Size);
    for (int y = 0; y < HeliIcon::Size; ++y)
        for (int x = 0; x < HeliIcon::Size; ++x)
            argb[y * HeliIcon::Size + x] = HeliIcon::Argb(x, y);
    if (SDL_Surface* icon =
            SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), HeliIcon::Size, HeliIcon::Size, 32,
                                               HeliIcon::Size * 4, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

// The largest whole scale at which the window fits the desktop.
int StartScale() {
    if (!(WindowFlags & SDL_WINDOW_RESIZABLE)) return 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, WholeScale(usable.w, usable.h - TitleBarAllowance));
}

}  // namespace

// Video stays started (SDL counts the starts): starting it again for the window is then free,
// where a second start from nothing would cost as much as the first.
bool Window::DisplayThere(std::string& reason) { return StartVideo(reason); }

std::unique_ptr<Window> Window::Open(std::string& reason, std::optional<int> scale,
                                     bool fullscreen) {
    if (!StartVideo(reason)) return nullptr;
    // X11 hands plain pixels over shared memory at once; a GL context would only cost start-up.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int size = scale.value_or(StartScale());
    SDL_Window* window =
        SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         Framebuffer::Width * size, Framebuffer::Height * size, WindowFlags);
    std::unique_ptr<X11Canvas> x11 = window ? X11Canvas::For(window) : nullptr;
    if (!window || (!x11 && !SDL_GetWindowSurface(window))) {
        reason = SDL_GetError();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, Framebuffer::Width, Framebuffer::Height);
    SetIcon(window);
    SDL_StopTextInput();  // the PC takes keys, not text: no input method at work
    WatchX11Window(window);
    std::unique_ptr<Window> opened(new Window(window, std::move(x11)));
    // Fullscreen after the window, so that leaving it finds the window's own size.
    if (fullscreen) opened->ToggleFullscreen();
    return opened;
}

Window::~Window() {
    x11_.reset();
    if (canvas_) SDL_FreeSurface(canvas_);
    SDL_DestroyWindow(window_);
    SettleX11();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Show(const Framebuffer& fb, bool whole) {
    if (x11_ && ShowOnX11(fb, whole)) return;
    if (x11_) {
        x11_.reset();
        whole = true;
    }
    ShowOnSurface(fb, whole);
}

bool Window::ShowOnX11(const Framebuffer& fb, bool whole) {
    int w, h;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    bool renewed;
    if (!x11_->Fit(w, h, renewed)) return false;
    surfaceW_ = w;
    surfaceH_ = h;
    Draw(fb, x11_->Target(), whole || renewed);
    if (!rects_.empty()) x11_->Put(rects_);
    return true;
}

void Window::ShowOnSurface(const Framebuffer& fb, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_) {
        surface_ = surface;
        surfaceW_ = surface->w;
        surfaceH_ = surface->h;
        whole = true;
    }
    const bool direct = surface->format->BytesPerPixel == sizeof(std::uint32_t);
    if (!direct && (!canvas_ || canvas_->w != surface->w || canvas_->h != surface->h)) {
        if (canvas_) SDL_FreeSurface(canvas_);
        canvas_ =
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!canvas_) return;
        whole = true;
    }
    SDL_Surface* drawn = direct ? surface : canvas_;

    PixelTarget target{
        static_cast<std::uint32_t*>(drawn->pixels), drawn->pitch / 4, drawn->w, drawn->h, {},
        SDL_MapRGB(drawn->format, 0, 0, 0)};
    for (int i = 0; i < Framebuffer::Colours; ++i) {
        std::uint32_t c = StandardPalette[i];
        target.colours[i] = SDL_MapRGB(drawn->format, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    if (SDL_MUSTLOCK(drawn)) SDL_LockSurface(drawn);
    Draw(fb, target, whole);
    if (SDL_MUSTLOCK(drawn)) SDL_UnlockSurface(drawn);
    if (rects_.empty()) return;

    if (!direct)
        for (SDL_Rect& rect : rects_) SDL_BlitSurface(canvas_, &rect, surface, &rect);
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

void Window::Draw(const Framebuffer& fb, const PixelTarget& target, bool whole) {
    rects_.clear();
    if (whole) {
        PictureRect all = presenter_.DrawAll(fb, target);
        rects_.push_back({all.x, all.y, all.w, all.h});
    } else {
        for (const PictureRect& r : presenter_.DrawChanges(fb, target))
            rects_.push_back({r.x, r.y, r.w, r.h});
    }
}

void Window::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (fullscreen_ && !WindowManaged()) {
        SDL_Rect display;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowSize(window_, display.w, display.h);
            covering_ = true;
        }
    } else if (covering_) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        covering_ = false;
    } else {
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    SDL_GetMouseState(&pointerX_, &pointerY_);
    UpdateCursor();
}

void Window::SetPaused(bool paused) {
    SDL_SetWindowTitle(window_, paused ? PausedTitle : WindowTitle);
}

void Window::PointerAt(int x, int y) {
    pointerX_ = x;
    pointerY_ = y;
    UpdateCursor();
}

void Window::UpdateCursor() {
    bool hide = false;
    if (fullscreen_) {
        // The picture is placed in the window's pixels; the pointer comes in window coordinates.
        int ww, wh;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (ww > 0 && wh > 0)
            hide = Letterbox(surfaceW_, surfaceH_)
                       .Contains(pointerX_ * surfaceW_ / ww, pointerY_ * surfaceH_ / wh);
    }
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

Micros Window::RefreshInterval() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    int hz = DefaultRefreshHz;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    return MicrosPerSecond / static_cast<Micros>(hz);
}

// A window manager that follows the desktop conventions says so on the root window; other window
// systems always have one.
bool Window::WindowManaged() const {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VORN_HAS_XLIB)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        ::Display* d = info.info.x11.display;
        Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None) return false;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        bool managed = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
        if (data) XFree(data);
        return managed;
    }
#endif
    return true;
}

std::optional<int> Window::EventDescriptor() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
    return std::nullopt;
}

}  // namespace host
