// SPDX-License-Identifier: GPL-2.0-or-later
// vorn_snapshot --render: a recording as PNG frames, a WAV and a video (see Render.cpp).
#pragma once

int RenderMain(int argc, char** argv);
