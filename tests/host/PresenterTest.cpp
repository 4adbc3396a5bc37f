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
using Rects = std::vector<PictureRect>;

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

    EXPECT_TRUE(presenter.DrawChanges(fb, window.Target()).empty()) << "nothing changed";

    fb.Set(10, 5, 4);
    fb.Set(12, 7, 4);
    EXPECT_EQ(presenter.DrawChanges(fb, window.Target()), (Rects{{60 + 20, 20 + 10, 6, 6}}));
    EXPECT_EQ(window.At(60 + 24, 20 + 14), 104u);
    EXPECT_EQ(window.At(60 + 22, 20 + 12), 100u);

    // A new background colour shows in every pixel of value 0.
    fb.SetBackgroundColour(3);
    EXPECT_EQ(presenter.DrawChanges(fb, window.Target()), (Rects{{60, 20, 1280, 960}}));
    EXPECT_EQ(window.At(62, 20), 103u);
    EXPECT_EQ(window.At(60, 20), 114u);
}

TEST(Presenter, HandsOverChangesFarApartAsBandsOfTheirOwn) {
    Framebuffer fb;
    Pixels window(1280, 960);  // scale 2, no border
    Presenter presenter;
    presenter.DrawAll(fb, window.Target());

    // Rows 100 and 104 lie close enough to go as one band; row 300 goes apart.
    fb.Set(10, 100, 1);
    fb.Set(30, 104, 2);
    fb.Set(600, 300, 3);
    EXPECT_EQ(presenter.DrawChanges(fb, window.Target()),
              (Rects{{20, 200, 42, 10}, {1200, 600, 2, 2}}));
    EXPECT_EQ(window.At(20, 200), 101u);
    EXPECT_EQ(window.At(61, 209), 102u);
    EXPECT_EQ(window.At(1201, 601), 103u);

    // Written and written back before the next frame: nothing to show.
    fb.Set(5, 5, 9);
    fb.Set(5, 5, 0);
    EXPECT_TRUE(presenter.DrawChanges(fb, window.Target()).empty());

    // A change in every twentieth row: at most eight bands, the last taking in the rest.
    for (int y = 0; y < Framebuffer::Height; y += 20) fb.Set(7, y, 5);
    const Rects bands = presenter.DrawChanges(fb, window.Target());
    ASSERT_EQ(bands.size(), 8u);
    EXPECT_EQ(bands.front(), (PictureRect{14, 0, 2, 2}));
    EXPECT_EQ(bands.back(), (PictureRect{14, 2 * 140, 2, 2 * (460 - 140 + 1)}));
    for (int y = 0; y < Framebuffer::Height; y += 20) EXPECT_EQ(window.At(14, 2 * y), 105u);
}

TEST(Presenter, ScalesByTheLetterboxsWholeFactor) {
    struct Case {
        int w, h, scale;
    };
    for (const Case& c : {Case{640, 480, 1}, Case{1280, 960, 2}, Case{1920, 1440, 3}}) {
        Framebuffer fb;
        Pixels window(c.w, c.h);
        Presenter presenter;
        presenter.DrawAll(fb, window.Target());
        fb.Set(5, 3, 9);
        fb.Set(6, 3, 10);
        const int s = c.scale;
        EXPECT_EQ(presenter.DrawChanges(fb, window.Target()), (Rects{{5 * s, 3 * s, 2 * s, s}}))
            << "scale " << s;
        for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx) {
                EXPECT_EQ(window.At(5 * s + dx, 3 * s + dy), 109u) << "scale " << s;
                EXPECT_EQ(window.At(6 * s + dx, 3 * s + dy), 110u) << "scale " << s;
            }
        EXPECT_EQ(window.At(7 * s, 3 * s), 100u) << "scale " << s;
        EXPECT_EQ(window.At(5 * s, 4 * s), 100u) << "scale " << s;
    }
}

TEST(Presenter, TakesEachRowFromItsFirstToItsLastChangedPixel) {
    struct Case {
        std::vector<int> xs;    // pixels of row 50 changed
        std::vector<int> back;  // pixels of row 50 written and written back before the frame
        int first, last;
    };
    const Case cases[] = {
        {{0}, {}, 0, 0},        {{639}, {}, 639, 639},
        {{7, 8}, {}, 7, 8},     {{8, 15}, {}, 8, 15},
        {{3, 636}, {}, 3, 636}, {{9, 10, 13}, {}, 9, 13},
        {{100}, {}, 100, 100},  {{5, 20}, {0}, 5, 20},
        {{3, 14}, {15}, 3, 14}, {{30, 40}, {2, 60}, 30, 40},
    };
    for (const Case& c : cases) {
        Framebuffer fb;
        Pixels window(1280, 960);
        Presenter presenter;
        presenter.DrawAll(fb, window.Target());
        for (int x : c.back) {
            fb.Set(x, 50, 9);
            fb.Set(x, 50, 0);
        }
        for (int x : c.xs) fb.Set(x, 50, 6);
        EXPECT_EQ(presenter.DrawChanges(fb, window.Target()),
                  (Rects{{2 * c.first, 100, 2 * (c.last - c.first + 1), 2}}))
            << "first changed pixel " << c.xs.front();
        for (int x : c.xs) EXPECT_EQ(window.At(2 * x + 1, 101), 106u) << "pixel " << x;
    }
}

TEST(Presenter, DrawsOnlyTheChangedPixelsOfABand) {
    Framebuffer fb;
    Pixels window(1280, 960);
    Presenter presenter;
    presenter.DrawAll(fb, window.Target());
    // Rows 100 and 104 go as one band from pixel 10 to 300; the window's pixels the change did
    // not reach are not drawn again (marked here, they keep the mark).
    constexpr std::uint32_t Mark = 7777;
    auto mark = [&](int x, int y) { window.data[static_cast<std::size_t>(y) * 1280 + x] = Mark; };
    mark(2 * 200, 2 * 100);  // row 100, right of its change
    mark(2 * 20, 2 * 102);   // a row between, unchanged
    mark(2 * 12, 2 * 104);   // row 104, left of its change
    fb.Set(10, 100, 1);
    fb.Set(300, 104, 2);
    EXPECT_EQ(presenter.DrawChanges(fb, window.Target()), (Rects{{20, 200, 582, 10}}));
    EXPECT_EQ(window.At(20, 200), 101u);
    EXPECT_EQ(window.At(601, 209), 102u);
    EXPECT_EQ(window.At(2 * 200, 2 * 100), Mark);
    EXPECT_EQ(window.At(2 * 20, 2 * 102), Mark);
    EXPECT_EQ(window.At(2 * 12, 2 * 104), Mark);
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
    EXPECT_EQ(presenter.DrawChanges(fb, window.Target()), (Rects{{0, 0, 320, 240}}));
    EXPECT_EQ(window.At(0, 0), 102u);
}

}  // namespace
