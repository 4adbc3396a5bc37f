// SPDX-License-Identifier: GPL-2.0-or-later
// Where the 640x480 picture goes in an output of w x h pixels: the largest whole scale that
// fits, centred, black around it. An output smaller than the picture gets it shrunk to fit.
#pragma once
#include <algorithm>

#include "pc/Framebuffer.h"

namespace host {

struct PictureRect {
    int x, y, w, h;
    bool operator==(const PictureRect&) const = default;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

inline int WholeScale(int outW, int outH) {
    return std::min(outW / Framebuffer::Width, outH / Framebuffer::Height);
}

inline PictureRect Letterbox(int outW, int outH) {
    int scale = WholeScale(outW, outH);
    int w, h;
    if (scale >= 1) {
        w = Framebuffer::Width * scale;
        h = Framebuffer::Height * scale;
    } else if (outW * Framebuffer::Height <= outH * Framebuffer::Width) {
        w = outW;
        h = outW * Framebuffer::Height / Framebuffer::Width;
    } else {
        h = outH;
        w = outH * Framebuffer::Width / Framebuffer::Height;
    }
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

}  // namespace host
