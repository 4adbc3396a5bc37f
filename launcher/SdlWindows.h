// SPDX-License-Identifier: GPL-2.0-or-later
// The form library's window layer elsewhere: a small SDL2 window, or no
// window at all where there is no display.
#pragma once

#include "launcher/Forms.h"

struct SDL_Window;

class SdlWindows : public Forms::WindowLayer {
public:
    SdlWindows() = default;
    ~SdlWindows() override;
    SdlWindows(const SdlWindows&) = delete;
    SdlWindows& operator=(const SdlWindows&) = delete;

    void PostQuit() override;
    void ShowMainWindow(const Forms::WindowSettings& settings) override;
    void RunMessageLoop() override;

private:
    bool quitPosted_ = false;
    bool videoUp_ = false;
    SDL_Window* window_ = nullptr;
};
