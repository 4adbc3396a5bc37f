// SPDX-License-Identifier: GPL-2.0-or-later
// The player's screenshots: the 640x480 picture as a PNG file in the pictures folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "pc/Framebuffer.h"
#include "frontends/sdl/OutputWriter.h"

namespace host {

// The user's pictures folder when it exists, else the current folder: on Windows the shell's
// Pictures folder, elsewhere the XDG pictures folder (XdgDirs.h).
std::filesystem::path PicturesFolder();

// Writes the screen into `folder` under a name of its own (vorngame-DATE-TIME.png, numbered when
// taken within one second); the file's path, or nothing with the reason in `error`.
std::optional<std::filesystem::path> SaveScreenshot(const Framebuffer& fb,
                                                    const std::filesystem::path& folder,
                                                    std::string& error);

// F12: the screen saved into the pictures folder, and where said on `output` (or why not).
void TakeScreenshot(const Framebuffer& fb, OutputWriter& output);

// A path as UTF-8 text, for what the game says.
std::string Utf8(const std::filesystem::path& path);

}  // namespace host
