// SPDX-License-Identifier: GPL-2.0-or-later
// Entry point: the platform's own layers under the program block. No
// command line is read.
#include "Vornakel32.h"

#ifdef _WIN32

#include "Win32Shell.h"
#include "Win32Windows.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Win32Windows windows(instance);
    Win32Shell shell;
    return Vornakel32(windows, shell);
}

#else

#include "PosixShell.h"
#ifdef VORNAKEL32_WITH_SDL2
#include "SdlWindows.h"
using SystemWindows = SdlWindows;
#else
#include "HeadlessWindows.h"
using SystemWindows = HeadlessWindows;
#endif

int main() {
    SystemWindows windows;
    PosixShell shell;
    return Vornakel32(windows, shell);
}

#endif
