// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/Shell.h"

namespace Shell {

namespace {
// Borrowed, never deleted here: a layer must outlive the Use that installed it.
Layer* current = nullptr;
}

// The layer before is remembered, so nested uses must end in reverse order.
Use::Use(Layer& layer) : previous_(current) { current = &layer; }

Use::~Use() { current = previous_; }

std::intptr_t Execute(void* owner, const char* verb, const char* file, const char* parameters,
                      const char* directory, int showCommand) {
    if (current == nullptr) return 0;
    return current->Execute(owner, verb, file, parameters, directory, showCommand);
}

}  // namespace Shell
