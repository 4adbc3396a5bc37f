// SPDX-License-Identifier: GPL-2.0-or-later
// The stroked fonts: the linked blocks, reading a payload, and how text is scaled and placed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pc/FontRecorder.h"
#include "pc/graph/LinkedResource.h"
#include "pc/graph/StrokeFontFormat.h"

using font_testing::Recorder;
using font_testing::Stroke;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The pointer carries no size, because ReadLinked is given only the block and the kind it should
// hold. The name labels failures and is also compared with the name stored in the block.
struct LinkedFont {
    const char* name;
    std::uint8_t* block;
};
const LinkedFont Linked[] = {
    {"GOTH", LinkedGOTH}, {"SANS", LinkedSANS}, {"LITT", LinkedLITT}, {"TRIP", LinkedTRIP}};

// Copies the payload into a buffer of its own, so that a test can cut or alter it without touching
// the linked block. A block that ReadLinked refuses gives an empty buffer, and tests that index or
// loop over the result must check for that first.
Bytes PayloadOf(const std::uint8_t* block) {
    const auto view = graph::ReadLinked(block, graph::LinkedKind::Font);
    return view ? Bytes(view->payload.begin(), view->payload.end()) : Bytes{};
}

// The 95 codes from space (32) to tilde (126). The loop ends with c at 127, which still fits a
// signed char.
std::string Printable() {
    std::string all;
    for (char c = ' '; c <= '~'; ++c) all += c;
    return all;
}

// A font of our own making, in font units that every magnification turns into whole pixels:
// 'A' is a diagonal stroke across its whole box and a dot in the middle; 'B' is empty and
// zero wide.
constexpr int Unit = 60;
constexpr int SampleFirst = 'A';

// Low byte first: 1000 is 0x03E8, stored as 0xE8 and then 0x03. Bits above the sixteenth are
// dropped.
void Put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Builds the payload as a header, two glyph entries and then the vertices, two bytes each. The
// buffer starts as zeros, so fields not set here stay 0, among them the first vertex of 'A' and
// the vertex count of 'B'. The two arguments set the font's own scale, 1/1 unless a test asks
// otherwise.
Bytes SampleFont(unsigned numerator = 1, unsigned denominator = 1) {
    using namespace graph;
    // Four entries in the vertex table: the two ends of the diagonal, a pen lift with the marker
    // in both coordinates, and the lone point that becomes the dot.
    const std::vector<std::pair<int, int>> points = {
        {-Unit, -Unit}, {Unit, Unit}, {StrokePenUp, StrokePenUp}, {0, 0}};
    const std::size_t glyphs = 2;
    const std::size_t vertexStart = StrokeHeaderSize + glyphs * StrokeGlyphSize;
    Bytes b(vertexStart + points.size() * StrokeVertexSize, 0);
    b[StrokeFirstOffset] = SampleFirst;
    b[StrokeCountOffset] = glyphs;
    b[StrokeTopOffset] = static_cast<std::uint8_t>(-Unit);
    b[StrokeBaselineOffset] = Unit;
    b[StrokeBottomOffset] = Unit;
    Put16(b, StrokeScaleNumOffset, numerator);
    Put16(b, StrokeScaleDenOffset, denominator);
    Put16(b, StrokeVertexCountOffset, static_cast<unsigned>(points.size()));
    Put16(b, StrokeHeaderSize + StrokeGlyphCountOffset, static_cast<unsigned>(points.size()));
    b[StrokeHeaderSize + StrokeGlyphLeftOffset] = static_cast<std::uint8_t>(-Unit);
    b[StrokeHeaderSize + StrokeGlyphRightOffset] = Unit;
    // 'B' starts at vertex 4, just past the last one. That is allowed because its count is 0, and
    // it puts the damaged start of 5 exactly one step out of range.
    Put16(b, StrokeHeaderSize + StrokeGlyphSize + StrokeGlyphFirstOffset,
          static_cast<unsigned>(points.size()));
    // Coordinates are stored as signed bytes in two's complement, so -60 is written as 196.
    for (std::size_t i = 0; i < points.size(); ++i) {
        b[vertexStart + 2 * i] = static_cast<std::uint8_t>(points[i].first);
        b[vertexStart + 2 * i + 1] = static_cast<std::uint8_t>(points[i].second);
    }
    return b;
}

// Asking for the same block as a driver must fail, which shows that the kind is checked and not
// just the block's layout. The width is taken at size 4, where the magnification is 1/1.
TEST(LinkedFonts, EachBlockPassesRegistrationChecksAndHoldsAFont) {
    for (const LinkedFont& f : Linked) {
        SCOPED_TRACE(f.name);
        const auto view = graph::ReadLinked(f.block, graph::LinkedKind::Font);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->name, f.name);
        EXPECT_FALSE(graph::ReadLinked(f.block, graph::LinkedKind::Driver).has_value());
        const auto font = graph::ParseStrokeFont(view->payload);
        ASSERT_NE(font, nullptr);
        EXPECT_GT(font->TextWidth(4, Printable()), 0);
    }
}

// One way to spoil a sound payload. The change is made in place and may also alter the length, as
// TrailingByte does.
struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside Damage.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedPayload : public ::testing::TestWithParam<Damage> {};

// The sample is parsed once before it is damaged, so a refusal afterwards can only come from the
// one change made to it.
TEST_P(DamagedPayload, IsRefused) {
    Bytes payload = SampleFont();
    ASSERT_NE(graph::ParseStrokeFont(payload), nullptr);
    GetParam().apply(payload);
    EXPECT_EQ(graph::ParseStrokeFont(payload), nullptr);
}

using namespace graph;
// Both offsets assume the two glyphs of SampleFont and must move with its layout. From
// FirstVertex, byte 1 is the first point's y, byte 3 the second point's y and byte 5 the y half of
// the pen lift.
constexpr std::size_t SecondGlyph = StrokeHeaderSize + StrokeGlyphSize;
constexpr std::size_t FirstVertex = StrokeHeaderSize + 2 * StrokeGlyphSize;

// Most cases sit one step past a limit of the sample. A first code of 255 with two glyphs would
// need code 256, and 5 or 3 vertices disagree with the four stored. The names become parts of test
// names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Fonts, DamagedPayload,
    ::testing::Values(
        Damage{"NoGlyphs", [](Bytes& b) { b[StrokeCountOffset] = 0; }},
        Damage{"CodesPast255", [](Bytes& b) { b[StrokeFirstOffset] = 255; }},
        Damage{"TopBelowBaseline", [](Bytes& b) { b[StrokeTopOffset] = Unit + 1; }},
        Damage{"BaselineBelowBottom", [](Bytes& b) { b[StrokeBottomOffset] = Unit - 1; }},
        Damage{"TopAtPenLift",
               [](Bytes& b) { b[StrokeTopOffset] = static_cast<std::uint8_t>(StrokePenUp); }},
        Damage{"ZeroScale", [](Bytes& b) { Put16(b, StrokeScaleNumOffset, 0); }},
        Damage{"ZeroDivisor", [](Bytes& b) { Put16(b, StrokeScaleDenOffset, 0); }},
        Damage{"AbsurdScale", [](Bytes& b) { Put16(b, StrokeScaleNumOffset, 1000); }},
        Damage{"MoreVerticesThanBytes", [](Bytes& b) { Put16(b, StrokeVertexCountOffset, 5); }},
        Damage{"FewerVerticesThanBytes", [](Bytes& b) { Put16(b, StrokeVertexCountOffset, 3); }},
        Damage{"GlyphRunsPastTheVertices",
               [](Bytes& b) { Put16(b, StrokeHeaderSize + StrokeGlyphCountOffset, 5); }},
        Damage{"GlyphStartsPastTheVertices",
               [](Bytes& b) { Put16(b, SecondGlyph + StrokeGlyphFirstOffset, 5); }},
        Damage{"GlyphStartsFarAway",
               [](Bytes& b) { Put16(b, SecondGlyph + StrokeGlyphFirstOffset, 0xFFFF); }},
        Damage{"NegativeWidth",
               [](Bytes& b) {
                   // The left edge is at -60, so a right edge at -61 makes the width -1.
                   b[StrokeHeaderSize + StrokeGlyphRightOffset] =
                       static_cast<std::uint8_t>(-Unit - 1);
               }},
        Damage{"PointAboveTop",
               [](Bytes& b) { b[FirstVertex + 1] = static_cast<std::uint8_t>(-Unit - 1); }},
        Damage{"PointBelowBottom", [](Bytes& b) { b[FirstVertex + 3] = Unit + 1; }},
        Damage{"HalfAPenLift", [](Bytes& b) { b[FirstVertex + 5] = 0; }},
        Damage{"TrailingByte", [](Bytes& b) { b.push_back(0); }}),
    [](const auto& info) { return info.param.name; });

// Tries each shorter length from 0 bytes up to one byte less than the whole. The check for an
// empty payload matters, since the loop would otherwise run no times and the test would pass
// without testing anything.
TEST(StrokeFontPayload, EveryTruncationOfARealFontIsRefused) {
    const Bytes payload = PayloadOf(LinkedSANS);
    ASSERT_FALSE(payload.empty());
    for (std::size_t size = 0; size < payload.size(); ++size)
        ASSERT_EQ(graph::ParseStrokeFont({payload.data(), size}), nullptr) << size << " bytes";
}

TEST(StrokeFontPayload, GarbledFontsAreRefusedOrStillDrawBelowTheirTop) {
    // Whatever a damaged payload says, an accepted font keeps to its bounds (and, under the
    // sanitizers, to its tables).
    const Bytes intact = PayloadOf(LinkedTRIP);
    // With an empty payload, size() - 1 below would wrap round to a huge index.
    ASSERT_FALSE(intact.empty());
    // A fixed seed repeats the same damage on each run with a given standard library, so a failing
    // round can be reproduced.
    std::mt19937 random(1989);
    std::uniform_int_distribution<std::size_t> where(0, intact.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 300; ++round) {
        Bytes garbled = intact;
        // One to four bytes change, by round: round 0 changes one and round 3 changes four. A byte
        // may be hit twice or get its old value back.
        for (int i = 0; i < 1 + round % 4; ++i)
            garbled[where(random)] = static_cast<std::uint8_t>(byte(random));
        const auto font = graph::ParseStrokeFont(garbled);
        if (!font) continue;
        for (Word size : {1, 4, 10}) {
            Recorder r;
            font->Draw(size, 0, 0, Printable(), r);
            ASSERT_TRUE(r.box.Empty() || r.box.top >= 0) << "round " << round;
        }
    }
}

// The ratio expected for a size, kept as two integers so that the expected pixels are worked out
// without rounding in floating point.
struct Magnification {
    Word size;
    int numerator, denominator;
};

void PrintTo(const Magnification& m, std::ostream* os) { *os << "size " << m.size; }

class StrokeMagnification : public ::testing::TestWithParam<Magnification> {};

// Traced for size 1, ratio 3/5: 'A' is 120 * 3 / 5 = 72 wide and the height is 73, as both the top
// and bottom rows count. The strokes of "AA" run from (100, 200) to (172, 272) and from (172, 200)
// to (244, 272), with dots at (136, 236) and (208, 236).
TEST_P(StrokeMagnification, ScalesWidthHeightAndStrokesByTheRatio) {
    const auto [size, num, den] = GetParam();
    const auto scaled = [&](int units) { return units * num / den; };
    const auto font = graph::ParseStrokeFont(SampleFont());
    ASSERT_NE(font, nullptr);

    EXPECT_EQ(font->TextWidth(size, "A"), scaled(2 * Unit));
    EXPECT_EQ(font->TextWidth(size, "ABA"), scaled(4 * Unit)) << "'B' is zero wide";
    EXPECT_EQ(font->TextHeight(size), scaled(2 * Unit) + 1);

    Recorder r;
    font->Draw(size, 100, 200, "AA", r);
    const int w = scaled(2 * Unit);
    EXPECT_EQ(r.strokes, (std::vector<Stroke>{{100, 200, 100 + w, 200 + w},
                                              {100 + w, 200, 100 + 2 * w, 200 + w}}));
    EXPECT_EQ(r.pixels, (std::set<std::pair<int, int>>{{100 + w / 2, 200 + w / 2},
                                                       {100 + w + w / 2, 200 + w / 2}}))
        << "a stroke of one point is a dot";
}

// Size 0 behaves as size 4, and sizes above 10 stay at the ratio of 10, up to 65535. Each divisor
// here divides 60, so edges and midpoints fall on whole pixels; a new ratio must keep to that.
INSTANTIATE_TEST_SUITE_P(Sizes, StrokeMagnification,
                         ::testing::Values(Magnification{0, 1, 1}, Magnification{1, 3, 5},
                                           Magnification{2, 2, 3}, Magnification{3, 3, 4},
                                           Magnification{4, 1, 1}, Magnification{5, 4, 3},
                                           Magnification{6, 5, 3}, Magnification{7, 2, 1},
                                           Magnification{8, 5, 2}, Magnification{9, 3, 1},
                                           Magnification{10, 4, 1}, Magnification{11, 4, 1},
                                           Magnification{20, 4, 1}, Magnification{65535, 4, 1}),
                         [](const auto& info) { return "Size" + std::to_string(info.param.size); });

// Size 8 magnifies by 5/2, and the font's 1/2 makes that 5/4, so 120 units become 150 pixels. At
// size 4 only the half is left, giving 60.
TEST(StrokeFont, TheFontsOwnScaleMultipliesTheMagnification) {
    const auto half = graph::ParseStrokeFont(SampleFont(1, 2));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->TextWidth(8, "A"), 2 * Unit * 5 / 4);
    EXPECT_EQ(half->TextWidth(4, "A"), Unit);
}

TEST(StrokeFont, SizesPastTenDrawTheSameAsTen) {
    for (const LinkedFont& f : Linked) {
        // The payload is a temporary that is gone after this statement, so the drawing below
        // relies on the font not pointing into it.
        const auto font = graph::ParseStrokeFont(PayloadOf(f.block));
        ASSERT_NE(font, nullptr) << f.name;
        Recorder ten, twenty;
        font->Draw(10, 80, 400, "CONTROLS: <-,->,SPACE", ten);
        font->Draw(20, 80, 400, "CONTROLS: <-,->,SPACE", twenty);
        EXPECT_EQ(twenty.strokes, ten.strokes) << f.name;
        // Guards against two empty drawings comparing as equal.
        EXPECT_FALSE(ten.strokes.empty());
    }
}

TEST(StrokeFont, TextHangsFromItsTopAndSpansItsWidth) {
    const std::string all = Printable();
    for (const LinkedFont& f : Linked) {
        SCOPED_TRACE(f.name);
        const auto font = graph::ParseStrokeFont(PayloadOf(f.block));
        ASSERT_NE(font, nullptr);
        for (Word size : {1, 4, 10}) {
            Recorder r;
            font->Draw(size, 30, 40, all, r);
            EXPECT_EQ(r.box.top, 40) << "the tallest glyph touches the top, nothing goes above";
            EXPECT_GE(r.box.left, 30);
            // The right edge is inclusive because a stroke may end on the column where the next
            // glyph would start, as the sample's diagonal does.
            EXPECT_LE(r.box.right, 30 + font->TextWidth(size, all));

            Recorder capitals;
            font->Draw(size, 30, 40, "HE", capitals);
            EXPECT_EQ(capitals.box.bottom, 40 + font->TextHeight(size) - 1)
                << "capitals stand on the last row";
        }
        Recorder missing;
        // Codes for which these fonts have no glyph draw nothing and do not advance the text.
        font->Draw(4, 0, 0, "\x01\x7F\xFF", missing);
        EXPECT_TRUE(missing.box.Empty());
        EXPECT_EQ(font->TextWidth(4, "\x01\x7F\xFF"), 0);
    }
}

}  // namespace
