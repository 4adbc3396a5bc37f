// SPDX-License-Identifier: GPL-2.0-or-later
// Stands in for Vorngame.exe under wine: writes "started" in its current
// folder, stays 3 s, then writes "done".
#include <windows.h>

#include <cstdio>

static void Mark(const char* name) {
    if (std::FILE* f = std::fopen(name, "w")) {
        std::fputs(name, f);
        std::fclose(f);
    }
}

int main() {
    Mark("started");
    Sleep(3000);
    Mark("done");
    return 0;
}
