// SPDX-License-Identifier: GPL-2.0-or-later
// What reaches the window's pixels: the shown colours, scaled, and only what changed.
#include <gtest/gtest.h>

#include <vector>

#include "frontends/sdl/Presenter.h"

using host::PictureRect;
using host::PixelTarget;
using host::Presenter;

namespace {

constexpr std::uint32_t Border = 0xDEAD;

// A window of w x h pixels whose colours are the palette indices plus 100.
struct Pixels {
    int w, h;
    std::vector<std::uint32_t> data;
    Pixels(int w_, int h_) : w(w_), h(h_), data(static_cast<std::size_t>(w_) * h_, 0) {}
    PixelTarget Target() {
        PixelTarget t{data.data(), w, w, h, {}, Border};
        for (int i = 0; i < Framebuffer::Colours; ++i) t.colours[i] = 100 + i;
        return t;
    }
    std::uint32_t At(int x, int y) const { return data[static_cast<std::size_t>(y) * w + x]; }
};

TEST(Presenter, DrawsShownColoursScaledAndOnlyWhatChanged) {
    Framebuffer fb;
    Pixels window(1400, 1000);  // scale 2, picture at (60, 20)
    Presenter presenter;
    fb.Set(0, 0, 14);
    EXPECT_EQ(presenter.DrawAll(fb, window.Target()), (PictureRect{0, 0, 1400, 1000}));
    EXPECT_EQ(window.At(0, 0), Border);
    EXPECT_EQ(window.At(60, 20), 114u);
    EXPECT_EQ(window.At(61, 21), 114u);
    EXPECT_EQ(window.At(62, 20), 100u);  // value 0 in the background colour, black

    EXPECT_EQ(presenter.DrawChanges(fb, window.Target()), std::nullopt) << "nothing changed";

    fb.Set(10, 5, 4);
    fb.Set(12, 7, 4);
    EXPECT_EQ(presenter.DrawChanges(fb, window.Target()), (PictureRect{60 + 20, 20 + 10, 6, 6}));
    EXPECT_EQ(window.At(60 + 24, 20 + 14), 104u);
    EXPECT_EQ(window.At(60 + 22, 20 + 12), 100u);

    // A new background colour shows in every pixel of value 0.
    fb.SetBackgroundColour(3);
    EXPECT_EQ(presenter.DrawChanges(fb, window.Target()), (PictureRect{60, 20, 1280, 960}));
    EXPECT_EQ(window.At(62, 20), 103u);
    EXPECT_EQ(window.At(60, 20), 114u);
}

TEST(Presenter, ShrinksThePictureIntoAWindowTooSmallForIt) {
    Framebuffer fb;
    for (int y = 0; y < Framebuffer::Height; ++y) fb.Set(Framebuffer::Width - 1, y, 15);
    Pixels window(320, 240);
    Presenter presenter;
    presenter.DrawAll(fb, window.Target());
    EXPECT_EQ(window.At(0, 0), 100u);
    EXPECT_EQ(window.At(319, 239), 115u);
    fb.Set(1, 1, 2);  // under the centre of the window's first pixel
    EXPECT_EQ(presenter.DrawChanges(fb, window.Target()), (PictureRect{0, 0, 320, 240}));
    EXPECT_EQ(window.At(0, 0), 102u);
}

}  // namespace
