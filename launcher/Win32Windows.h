// SPDX-License-Identifier: GPL-2.0-or-later
// The form library's window layer on Windows: one real Win32 window.
#pragma once

#include "launcher/Forms.h"

class Win32Windows : public Forms::WindowLayer {
public:
    // instance: the program's HINSTANCE, which holds the icon resource.
    explicit Win32Windows(void* instance);
    ~Win32Windows() override;

    void PostQuit() override;
    void ShowMainWindow(const Forms::WindowSettings& settings) override;
    void RunMessageLoop() override;

private:
    void* instance_;
    void* window_ = nullptr;
};
