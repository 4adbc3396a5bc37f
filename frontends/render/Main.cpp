// SPDX-License-Identifier: GPL-2.0-or-later
// vorngame-render: a recorded game as frames, sound and a video (RenderRecording.h).
#include <cstdio>
#include <string>
#include <vector>

#include "frontends/render/RenderRecording.h"

namespace {
constexpr char Program[] = "vorngame-render";
}

int main(int argc, char** argv) {
    std::string error;
    // The range leaves out the program's name. The views point into argv, which lasts as long as
    // main.
    auto request = ReadRenderArguments({argv + 1, argv + argc}, error);
    if (!request) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", Program, error.c_str(), Program);
        return 2;
    }
    if (request->help || request->version) {
        // Help wins when both are asked for. The temporary strings live until fputs has returned,
        // so their c_str() stays valid.
        std::fputs(request->help ? RenderHelp(Program).c_str()
                                 : (std::string(Program) + " " + VORN_VERSION + "\n").c_str(),
                   stdout);
        return 0;
    }
    return RenderRecording(*request, Program);
}
