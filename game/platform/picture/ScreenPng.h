// SPDX-License-Identifier: GPL-2.0-or-later
// The screen as the monitor shows it (the shown colours of the framebuffer), as a PNG file.
#pragma once
#include <string>

#include "Framebuffer.h"

bool WriteScreenPng(const Framebuffer& fb, const std::string& path);
