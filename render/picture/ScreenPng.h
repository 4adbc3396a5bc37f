// SPDX-License-Identifier: GPL-2.0-or-later
// The screen as the monitor shows it (the shown colours of the framebuffer), as a PNG file.
#pragma once
#include <filesystem>

#include "pc/Framebuffer.h"

// `quick`: packed fast rather than small, for the many frames of a video.
bool WriteScreenPng(const Framebuffer& fb, const std::filesystem::path& path, bool quick = false);
