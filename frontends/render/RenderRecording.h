// SPDX-License-Identifier: GPL-2.0-or-later
// A recorded game replayed on the simulated PC and rendered: PNG frames, the game's sound as a
// WAV file, and a video of both made by ffmpeg.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/Time.h"

struct RenderRequest {
    std::string recording, folder, video;
    double rate = 10;  // frames a second; 0 for none
    Micros from = 0;
    std::optional<Micros> to;
    std::vector<std::pair<Micros, std::string>> pictures;
    bool help = false, version = false;
};

// RECORDING FOLDER [--rate FPS] [--from MS] [--to MS] [--frame MS FILE]... [--video FILE], the
// options also as --name=value and anywhere, -- before a name that begins with '-'. Nothing,
// with the reason, when the arguments are wrong.
std::optional<RenderRequest> ReadRenderArguments(const std::vector<std::string_view>& args,
                                                 std::string& error);

// Writes what the request asks for and says on standard output whether the replay ended as
// recorded: 0 when it did, 1 when not or when a file could not be written, 2 for a recording
// that cannot be read.
int RenderRecording(const RenderRequest& request, const char* program);

std::string RenderHelp(const char* program);
