// SPDX-License-Identifier: GPL-2.0-or-later
// Where the picture goes in a window of any size.
#include <gtest/gtest.h>

#include "frontends/sdl/Letterbox.h"

using host::Letterbox;
using host::PictureRect;

namespace {

// Checks the picture's place and size for windows that fit whole multiples of 640x480 and for
// smaller ones, where it is halved.
struct FitCase {
    int w, h;
    PictureRect picture;
};

TEST(Letterbox, LargestWholeScaleCentredOrShrunkWhenNoneFits) {
    // Odd margins round down: 1279x959 is one pixel short of double size, so x is 639 / 2 = 319.
    const FitCase cases[] = {
        {640, 480, {0, 0, 640, 480}},       {1279, 959, {319, 239, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},     {1920, 1080, {320, 60, 1280, 960}},
        {2560, 1440, {320, 0, 1920, 1440}}, {3840, 2160, {640, 120, 2560, 1920}},
        {1000, 2000, {180, 760, 640, 480}}, {320, 480, {0, 120, 320, 240}},
        {640, 240, {160, 0, 320, 240}},
    };
    for (const FitCase& c : cases) EXPECT_EQ(Letterbox(c.w, c.h), c.picture) << c.w << "x" << c.h;
}

}  // namespace
