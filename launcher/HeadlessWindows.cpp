// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/HeadlessWindows.h"

#include <unistd.h>

void HeadlessWindows::PostQuit() { quitPosted_ = true; }

void HeadlessWindows::ShowMainWindow(const Forms::WindowSettings&) {}

void HeadlessWindows::RunMessageLoop() {
    while (!quitPosted_) pause();  // nothing but the quit request could end it
    quitPosted_ = false;
}
