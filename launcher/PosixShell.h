// SPDX-License-Identifier: GPL-2.0-or-later
// The shell layer elsewhere: starts the file as a program of its own.
#pragma once

#include "launcher/Shell.h"

class PosixShell : public Shell::Layer {
public:
    // The file is run as named, relative to the directory (the current one
    // when null), never looked up on PATH. The program runs in a session of
    // its own and is not waited for. Verb and show command have no meaning
    // here; parameters, when given, are passed as one argument.
    std::intptr_t Execute(void* owner, const char* verb, const char* file, const char* parameters,
                          const char* directory, int showCommand) override;
};
