// SPDX-License-Identifier: GPL-2.0-or-later
// Shell: asks the system to open a file, the way the Windows shell does.
//
// The layer takes the Windows shell's full argument list so that every
// platform, and a test's fake, sees exactly what the launcher asked for.
#pragma once

#include <cstdint>

namespace Shell {

// Show command for a normal window (the value of SW_SHOWNORMAL).
inline constexpr int ShowNormal = 1;

class Layer {
public:
    virtual ~Layer() = default;
    // Starts the file and returns at once. Like the Windows shell, a result
    // above 32 means started and anything else is an error code.
    virtual std::intptr_t Execute(void* owner, const char* verb, const char* file,
                                  const char* parameters, const char* directory,
                                  int showCommand) = 0;
};

// Makes a layer the one Execute uses while this object lives.
class Use {
public:
    explicit Use(Layer& layer);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    Layer* previous_;
};

// Forwards to the layer in use; 0 (no resources) when there is none.
std::intptr_t Execute(void* owner, const char* verb, const char* file, const char* parameters,
                      const char* directory, int showCommand);

}  // namespace Shell
