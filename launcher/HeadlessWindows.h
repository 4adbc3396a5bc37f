// SPDX-License-Identifier: GPL-2.0-or-later
// The form library's window layer for a build without SDL2: no window, only
// the quit request and a loop that meets it.
#pragma once

#include "launcher/Forms.h"

class HeadlessWindows : public Forms::WindowLayer {
public:
    void PostQuit() override;
    void ShowMainWindow(const Forms::WindowSettings& settings) override;
    void RunMessageLoop() override;

private:
    bool quitPosted_ = false;
};
