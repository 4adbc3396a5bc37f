// SPDX-License-Identifier: GPL-2.0-or-later
// The run time's console text on the host: standard output.
#pragma once
#include <cstdio>

#include "Console.h"

namespace host {

inline constexpr int DiskWriteError = 101;  // the run time's code for a failed write

class StdoutConsole final : public ConsoleOut {
public:
    int Write(std::string_view text) override {
        bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        ok = std::fflush(stdout) == 0 && ok;
        return ok ? 0 : DiskWriteError;
    }
};

}  // namespace host
