// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/SdlWindows.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assets/HeliIcon.h"

namespace {

// The system colours the form may name, as a classic desktop draws them.
std::uint32_t Rgb(Forms::TColor color) {
    if (!Forms::IsSystemColor(color)) {
        // Stored colours are 0x00BBGGRR.
        auto c = static_cast<std::uint32_t>(color);
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    switch (Forms::SystemColorIndex(color)) {
        case 8:
            return 0x000000;  // window text
        case 15:
            return 0xF0F0F0;  // button face
        default:
            return 0xFFFFFF;
    }
}

bool DisplayNamed() {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

void SetIcon(SDL_Window* window) {
    std::vector<std::uint32_t> argb(HeliIcon::Size * HeliIcon::Size);
    for (int y = 0; y < HeliIcon::Size; ++y)
        for (int x = 0; x < HeliIcon::Size; ++x) {
            int index = HeliIcon::ColourIndex(HeliIcon::Rows[y][x]);
            std::uint32_t pixel = 0;
            if (index >= 0) {
                const HeliIcon::Rgb& c = HeliIcon::Palette[index];
                pixel = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
            }
            argb[y * HeliIcon::Size + x] = pixel;
        }
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), HeliIcon::Size, HeliIcon::Size, 32,
                                           HeliIcon::Size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

SdlWindows::~SdlWindows() {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_Quit();
}

// A flag, like the Win32 quit flag: the loop meets it after the events that
// are already waiting.
void SdlWindows::PostQuit() { quitPosted_ = true; }

void SdlWindows::ShowMainWindow(const Forms::WindowSettings& settings) {
    // The launcher must not catch Ctrl+C for a window it shows for a moment.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No display: no window, and nothing to say about it. Without a display
    // named, SDL's probing of Wayland would print to stderr, so skip it.
    if (!DisplayNamed() || SDL_Init(SDL_INIT_VIDEO) != 0) return;
    videoUp_ = true;

    window_ = SDL_CreateWindow(settings.Caption.c_str(), settings.Left, settings.Top,
                               std::max(1, settings.Width), std::max(1, settings.Height),
                               SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return;
    SetIcon(window_);

    // The form's size is the outer frame; SDL sizes the inside.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0)
        SDL_SetWindowSize(window_, std::max(1, settings.Width - left - right),
                          std::max(1, settings.Height - top - bottom));

    SDL_ShowWindow(window_);
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
        std::uint32_t rgb = Rgb(settings.Color);
        SDL_FillRect(
            surface, nullptr,
            SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        SDL_UpdateWindowSurface(window_);
    }
}

void SdlWindows::RunMessageLoop() {
    for (;;) {
        if (videoUp_) {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                if (event.type == SDL_QUIT) quitPosted_ = true;
        }
        if (quitPosted_) return;
        if (videoUp_)
            SDL_WaitEvent(nullptr);
        else
            pause();  // nothing but the quit request could end this loop
    }
}
