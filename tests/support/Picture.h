// SPDX-License-Identifier: GPL-2.0-or-later
// Whole screens compared: what the game shows at a moment against the picture that is described
// for it, laid out from the description's texts, places and colours with the graphics library.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <vector>

#include "dos/Graph.h"
#include "frontends/sim/Simulation.h"
#include "support/TestProgram.h"

namespace testing_support {

inline constexpr int ScreenWidth = 640, ScreenHeight = 480;

struct Picture {
    std::vector<std::uint8_t> pixels;  // pixel values, row by row
    std::uint8_t background = 0;       // the colour pixel value 0 is shown in
    std::uint8_t At(int x, int y) const { return pixels[y * ScreenWidth + x]; }
};

inline Picture PictureOf(Simulation& sim) {
    Picture p;
    const Framebuffer& fb = sim.Pc().Screen();
    p.pixels.reserve(ScreenWidth * ScreenHeight);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) p.pixels.push_back(fb.Get(x, y));
    p.background = fb.BackgroundColour();
    return p;
}

// The screen that `draw` leaves on a PC of its own with graphics up in the game's mode.
inline Picture Drawn(const std::function<void()>& draw) {
    Simulation sim(NoDrawingCost());
    StartProgram(sim, [&] {
        for (const void* d : {LinkedCGA, LinkedEGAVGA, LinkedHERC, LinkedATT, LinkedPC3270})
            RegisterBGIdriver(d);
        for (const void* f : {LinkedGOTH, LinkedSANS, LinkedLITT, LinkedTRIP}) RegisterBGIfont(f);
        Integer driver = Detect, mode = 0;
        InitGraph(driver, mode, "");
        draw();
        Halt(0);
    });
    sim.RunUntil(Ms(600000));
    return PictureOf(sim);
}

// One line of text as the library writes it, in its style and colour.
struct Text {
    Word font, size;
    Word colour;
    Integer x, y;
    const char* text;
};

inline void Write(const Text& t) {
    SetTextStyle(t.font, HorizDir, t.size);
    SetColor(t.colour);
    OutTextXY(t.x, t.y, t.text);
}

// The status bar as described: the blue band and both counters.
inline void StatusBarPicture(const std::string& lasers, const std::string& helicopters) {
    SetFillStyle(SolidFill, 1);
    Bar(0, 454, 639, 479);
    Write({SansSerifFont, 2, 12, 5, 455, ("LASERS LEFT:" + lasers).c_str()});
    Write({SansSerifFont, 2, 14, 405, 455, ("HELICOPTERS LEFT:" + helicopters).c_str()});
}

// The shown colours agree everywhere in the rectangle (corners included), and so do the pixel
// values where `values` is set.
inline ::testing::AssertionResult SameIn(const Picture& shown, const Picture& expected, int x1,
                                         int y1, int x2, int y2, bool values = true) {
    auto colour = [](const Picture& p, int x, int y) {
        const std::uint8_t v = p.At(x, y);
        return v == 0 ? p.background : v;
    };
    int differ = 0;
    std::ostringstream first;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const bool same = values ? shown.At(x, y) == expected.At(x, y)
                                     : colour(shown, x, y) == colour(expected, x, y);
            if (same) continue;
            if (differ++ == 0)
                first << " first at " << x << "," << y << ": shown " << int(shown.At(x, y))
                      << ", described " << int(expected.At(x, y));
        }
    if (shown.background != expected.background)
        return ::testing::AssertionFailure() << "background " << int(shown.background)
                                             << ", described " << int(expected.background);
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ;" << first.str();
}

inline ::testing::AssertionResult SameScreen(const Picture& shown, const Picture& expected) {
    return SameIn(shown, expected, 0, 0, ScreenWidth - 1, ScreenHeight - 1);
}

}  // namespace testing_support
