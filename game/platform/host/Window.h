// The game's window on the player's screen: the framebuffer's shown colours at a whole scale,
// letterboxed on black, resizable, fullscreen on request.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "../Clock.h"
#include "../Framebuffer.h"

namespace host {

inline constexpr char WindowTitle[] = " THE VORNAKEL ";

class Window {
public:
    // Starts SDL video and opens the window; nullptr when there is no display, with SDL's
    // reason in `reason`.
    static std::unique_ptr<Window> Open(std::string& reason);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows the framebuffer as it is now.
    void Show(const Framebuffer& fb);
    // Shows the last picture again (the window was uncovered or resized).
    void Refresh();
    void ToggleFullscreen();
    // The pointer moved to (x, y) in window coordinates: hidden over the picture in fullscreen.
    void PointerAt(int x, int y);
    // One refresh of the display the window is on.
    Micros RefreshInterval() const;

private:
    Window(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture);
    void UpdateCursor();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    bool fullscreen_ = false;
    int pointerX_ = -1, pointerY_ = -1;
};

}  // namespace host
