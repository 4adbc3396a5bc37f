// SPDX-License-Identifier: GPL-2.0-or-later
// Entry point: the platform's own layers under the program block. No
// command line is read.
#include "launcher/Vornakel32.h"

#ifdef _WIN32

#include "launcher/Win32Shell.h"
#include "launcher/Win32Windows.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Win32Windows windows(instance);
    Win32Shell shell;
    return Vornakel32(windows, shell);
}

#else

#include "launcher/PosixShell.h"
#ifdef VORNAKEL32_WITH_SDL2
#include "launcher/SdlWindows.h"
using SystemWindows = SdlWindows;
#else
#include "launcher/HeadlessWindows.h"
using SystemWindows = HeadlessWindows;
#endif

int main() {
    SystemWindows windows;
    PosixShell shell;
    return Vornakel32(windows, shell);
}

#endif
