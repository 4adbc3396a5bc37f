/*
 * Opens an SDL window and draws the framebuffer's colour numbers into it through one streaming
 * texture. Open starts SDL video, then makes the window, renderer and texture in turn, and undoes
 * the earlier steps when one fails, so a Window object holds all three. Show fills the texture and
 * ends in Refresh, which can also run alone to draw the last picture again. ToggleFullscreen and
 * PointerAt store the pointer's position and leave it to UpdateCursor whether the cursor is seen.
 */
#include "Window.h"

#include <cstdlib>
#include <cstring>

#include "Letterbox.h"
#include "QuietStderr.h"

namespace host {

namespace {

constexpr int DefaultRefreshHz = 60;
constexpr int TitleBarAllowance = 48;  // room for the window manager's frame
constexpr std::uint32_t OpaqueAlpha = 0xFF000000;

// SDL falls back to drivers that show nothing; they are no display for a player.
bool IsHeadless(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// Tries SDL's drivers in SDL's own order until one starts. On success `reason` may still hold the
// errors of drivers that failed before it, so only the result tells whether video is up.
bool StartVideo(std::string& reason) {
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
        // The hint ties the next start to this one driver, so that the error added below belongs
        // to it.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        if (!reason.empty()) reason += "; ";
        reason += std::string(driver) + ": " + SDL_GetError();
    }
    return false;
}

// The largest whole scale at which the window fits the desktop.
int StartScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    // A usable height of 1040 leaves 992 lines, room for the 480-line picture twice but not three
    // times. A desktop too small for the picture still gets scale 1.
    return std::max(1, WholeScale(usable.w, usable.h - TitleBarAllowance));
}

}  // namespace

std::unique_ptr<Window> Window::Open(std::string& reason) {
    if (!StartVideo(reason)) return nullptr;
    // SDL reads this hint when a texture is created, so it must be set before that. It keeps
    // enlarged pixels sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    int scale = StartScale();
    SDL_Window* window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          Framebuffer::Width * scale, Framebuffer::Height * scale,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, Framebuffer::Width, Framebuffer::Height);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    // Without a renderer of SDL's own choice, drawing falls back to software.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING,
                                                        Framebuffer::Width, Framebuffer::Height)
                                    : nullptr;
    // Reached when either the renderer or the texture failed. The reason is read first, since the
    // clean-up calls may change SDL's error.
    if (!texture) {
        reason = SDL_GetError();
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(window, renderer, texture));
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture)
    : window_(window), renderer_(renderer), texture_(texture) {}

// Taken down in the reverse order of making: the texture belongs to the renderer, and the renderer
// draws on the window.
Window::~Window() {
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Show(const Framebuffer& fb) {
    std::uint32_t shown[Framebuffer::Colours];
    for (int i = 0; i < Framebuffer::Colours; ++i) shown[i] = OpaqueAlpha | StandardPalette[i];
    // Colour 0 is shown as whichever palette entry is now the background, so the table is built
    // anew for each picture.
    shown[0] = OpaqueAlpha | StandardPalette[fb.BackgroundColour()];

    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    const std::uint8_t* src = fb.Pixels().data();
    for (int y = 0; y < Framebuffer::Height; ++y) {
        // The pitch is in bytes and may be wider than the picture, so each row's start is reckoned
        // in bytes.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        // The mask keeps the index inside the table; it works only while Colours is a power of
        // two.
        for (int x = 0; x < Framebuffer::Width; ++x) row[x] = shown[src[x] & (Framebuffer::Colours - 1)];
        src += Framebuffer::Width;
    }
    SDL_UnlockTexture(texture_);
    Refresh();
}

void Window::Refresh() {
    int w, h;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    PictureRect r = Letterbox(w, h);
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0xFF);
    // The whole output is cleared each time, as the picture may leave borders and a presented
    // buffer's old contents cannot be relied on.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

void Window::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The switch changes the window under a resting pointer, so its position is asked for afresh.
    SDL_GetMouseState(&pointerX_, &pointerY_);
    UpdateCursor();
}

void Window::PointerAt(int x, int y) {
    pointerX_ = x;
    pointerY_ = y;
    UpdateCursor();
}

void Window::UpdateCursor() {
    bool hide = false;
    if (fullscreen_) {
        // The picture is placed in output pixels; the pointer comes in window coordinates.
        int w, h, ww, wh;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        SDL_GetWindowSize(window_, &ww, &wh);
        // A window size of zero would divide by zero. With 1280 window units across 2560 output
        // pixels, a pointer at 320 is tested at 640.
        if (ww > 0 && wh > 0)
            hide = Letterbox(w, h).Contains(pointerX_ * w / ww, pointerY_ * h / wh);
    }
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

Micros Window::RefreshInterval() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    int hz = DefaultRefreshHz;
    // The mode is looked at only after SDL has filled it in. A rate of 0 means unknown and leaves
    // the default, 60 Hz or 16666 microseconds.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    return 1000000 / static_cast<Micros>(hz);
}

}  // namespace host
