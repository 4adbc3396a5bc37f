// SPDX-License-Identifier: GPL-2.0-or-later
// The player's screenshots: the 640x480 picture as a PNG file in the pictures folder.
#pragma once
#include <optional>
#include <string>

#include "Framebuffer.h"

namespace host {

// The XDG pictures folder (XDG_PICTURES_DIR of user-dirs.dirs) when it exists, else the current
// folder.
std::string PicturesFolder();

// Writes the screen into `folder` under a name of its own (vorngame-DATE-TIME.png, numbered when
// taken within one second); the file's path, or nothing with the reason in `error`.
std::optional<std::string> SaveScreenshot(const Framebuffer& fb, const std::string& folder,
                                          std::string& error);

}  // namespace host
