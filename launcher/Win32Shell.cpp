// SPDX-License-Identifier: GPL-2.0-or-later
#include "Win32Shell.h"

#include <windows.h>
#include <shellapi.h>

static_assert(Shell::ShowNormal == SW_SHOWNORMAL);

std::intptr_t Win32Shell::Execute(void* owner, const char* verb, const char* file,
                                  const char* parameters, const char* directory, int showCommand) {
    HINSTANCE result =
        ShellExecuteA(static_cast<HWND>(owner), verb, file, parameters, directory, showCommand);
    return reinterpret_cast<std::intptr_t>(result);
}
