// SPDX-License-Identifier: GPL-2.0-or-later
// The shell layer on Windows: ShellExecuteA, given the file by its full path in the folder.
#pragma once

#include "launcher/Shell.h"

class Win32Shell : public Shell::Layer {
public:
    std::intptr_t Execute(void* owner, const char* verb, const char* file, const char* parameters,
                          const char* directory, int showCommand) override;
};
