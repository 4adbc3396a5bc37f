// SPDX-License-Identifier: GPL-2.0-or-later
// Stands in for Vorngame.exe under wine: writes "started", holding the path it
// was started from, in its current folder, stays 10 s, then writes "done". Long enough that a
// launcher that returns at once is seen to: wine may take seconds to end a process on a busy
// machine.
#include <windows.h>

#include <cstdio>

static void Mark(const char* name, const char* text) {
    if (std::FILE* f = std::fopen(name, "w")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

int main() {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    Mark("started", self);
    Sleep(10000);
    Mark("done", "done");
    return 0;
}
