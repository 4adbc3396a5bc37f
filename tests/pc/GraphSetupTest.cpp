// SPDX-License-Identifier: GPL-2.0-or-later
// Registering the linked drivers and fonts, entering graphics, the result codes and their
// messages, and the guard against drawing before graphics is on.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "pc/GraphFixture.h"
#include "pc/graph/LinkedBlock.h"
#include "pc/graph/LinkedResource.h"

namespace {

using graph::LinkedKind;
using graphtest::FatalHalt;
using graphtest::GraphTest;

struct LinkedDriver {
    const char* name;
    std::uint8_t* block;
};

const LinkedDriver LinkedDrivers[] = {{"CGA", LinkedCGA},
                                      {"EGAVGA", LinkedEGAVGA},
                                      {"HERC", LinkedHERC},
                                      {"ATT", LinkedATT},
                                      {"PC3270", LinkedPC3270}};

TEST_F(GraphTest, EveryLinkedDriverPassesItsChecksAndRegisters) {
    for (const LinkedDriver& d : LinkedDrivers) {
        SCOPED_TRACE(d.name);
        std::optional<graph::LinkedView> view = graph::ReadLinked(d.block, LinkedKind::Driver);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->name, d.name);
        EXPECT_GE(g.RegisterBGIdriver(d.block), 0);
        EXPECT_EQ(g.GraphResult(), grOk);
    }
}

// Any damaged byte of a linked block, header or payload, gets it refused; once repaired it passes.
TEST_F(GraphTest, DamagedDriverBlockIsRefusedWithInvalidDriver) {
    struct Damage {
        const char* what;
        std::size_t offset;
        std::uint8_t flip;
    };
    const Damage damages[] = {
        {"magic", 0, 0x01},
        {"kind", 6, 0x02},
        {"version", 7, 0x01},
        {"name", 9, 0x01},
        {"name padding", 14, 0x20},
        {"length low", 16, 0x01},
        {"length high", 19, 0x80},
        {"checksum", 22, 0x10},
        {"mode count", 24, 0x01},
        {"mode width", 27, 0x04},
        {"last payload byte", 24 + 6 * 7, 0x01},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        LinkedCGA[d.offset] ^= d.flip;
        EXPECT_EQ(g.RegisterBGIdriver(LinkedCGA), grInvalidDriver);
        EXPECT_EQ(g.GraphResult(), grInvalidDriver);
        EXPECT_EQ(g.GraphResult(), grOk) << "reading the result resets it";
        LinkedCGA[d.offset] ^= d.flip;
        EXPECT_GE(g.RegisterBGIdriver(LinkedCGA), 0);
    }
}

TEST_F(GraphTest, BlocksOfTheWrongKindOrNameAreRefused) {
    const std::vector<std::uint8_t> someBytes = {1, 2, 3, 4};
    const auto font = graph::MakeLinked(LinkedKind::Font, "TRIP", someBytes);
    const auto unknownFont = graph::MakeLinked(LinkedKind::Font, "WIDE", someBytes);
    const auto emptyFont = graph::MakeLinked(LinkedKind::Font, "SANS", {});
    const std::vector<std::uint8_t> vgaTable = {1, VGA, VGAHi, 0x80, 0x02, 0xE0, 0x01, 16};
    const auto misnamedDriver = graph::MakeLinked(LinkedKind::Driver, "HERC", vgaTable);

    EXPECT_EQ(g.RegisterBGIdriver(font.data()), grInvalidDriver);
    EXPECT_EQ(g.RegisterBGIdriver(misnamedDriver.data()), grInvalidDriver)
        << "a block serves its own adapters";
    EXPECT_EQ(g.RegisterBGIdriver(nullptr), grInvalidDriver);
    EXPECT_EQ(g.RegisterBGIfont(LinkedEGAVGA), grInvalidFont);
    EXPECT_EQ(g.RegisterBGIfont(unknownFont.data()), grInvalidFont);
    EXPECT_EQ(g.RegisterBGIfont(emptyFont.data()), grInvalidFont) << "no font in an empty payload";
    EXPECT_EQ(g.GraphResult(), grInvalidFont);
}

TEST(LinkedBlock, MadeBlockReadsBackAsMade) {
    const std::vector<std::uint8_t> payload = {9, 8, 7, 6, 5};
    auto block = graph::MakeLinked(LinkedKind::Font, "GOTH", payload);
    ASSERT_EQ(block.size(), graph::LinkedHeaderSize + payload.size());
    std::optional<graph::LinkedView> view = graph::ReadLinked(block.data(), LinkedKind::Font);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->kind, LinkedKind::Font);
    EXPECT_EQ(view->name, "GOTH");
    EXPECT_EQ(std::vector<std::uint8_t>(view->payload.begin(), view->payload.end()), payload);
    EXPECT_FALSE(graph::ReadLinked(block.data(), LinkedKind::Driver));
}

// A length field that disagrees with the block's own size is refused before anything reads by
// it, for drivers and fonts alike; the sanitizer build sees any read past the block.
TEST_F(GraphTest, BlocksWhoseLengthIsNotTheirOwnAreRefusedUnread) {
    struct Block {
        const char* name;
        std::uint8_t* data;
        bool font;
    };
    const Block blocks[] = {{"CGA", LinkedCGA, false},
                            {"PC3270", LinkedPC3270, false},
                            {"GOTH", LinkedGOTH, true},
                            {"TRIP", LinkedTRIP, true}};
    const std::int64_t changes[] = {-1, 1, 2, 7, 4096, 1 << 20, 0x7FFFFFFF};
    for (const Block& b : blocks) {
        const std::uint32_t own = graph::GetLittle32(b.data + graph::LinkedLengthOffset);
        auto reg = [&] { return b.font ? g.RegisterBGIfont(b.data) : g.RegisterBGIdriver(b.data); };
        const Integer refused = b.font ? grInvalidFont : grInvalidDriver;
        for (std::int64_t change : changes) {
            SCOPED_TRACE(std::string(b.name) + " length " + std::to_string(own + change));
            graph::PutLittle32(b.data + graph::LinkedLengthOffset,
                               static_cast<std::uint32_t>(own + change));
            EXPECT_EQ(reg(), refused);
            EXPECT_EQ(g.GraphResult(), refused);
        }
        graph::PutLittle32(b.data + graph::LinkedLengthOffset, own);
        EXPECT_GE(reg(), 0) << b.name;
    }
    // Memory that is no block of the program's is refused without being read.
    EXPECT_EQ(g.RegisterBGIdriver(LinkedEGAVGA + 1), grInvalidDriver);
    EXPECT_EQ(g.RegisterBGIfont(LinkedSANS + graph::LinkedHeaderSize), grInvalidFont);
}

TEST_F(GraphTest, RegistrationIsRefusedOnceGraphicsIsActive) {
    Open();
    const auto font = graph::MakeLinked(LinkedKind::Font, "TRIP", {});
    EXPECT_EQ(g.RegisterBGIdriver(LinkedCGA), grError);
    EXPECT_EQ(g.GraphResult(), grError);
    EXPECT_EQ(g.RegisterBGIfont(font.data()), grError);
    EXPECT_EQ(g.GraphResult(), grError);
}

TEST_F(GraphTest, InitGraphOutcomes) {
    struct Case {
        const char* what;
        bool vga;
        std::vector<std::uint8_t*> registered;
        Integer driver, mode;
        Integer result, driverAfter, modeAfter;
        const char* message;
    };
    const Case cases[] = {
        {"detect on VGA", true, {LinkedCGA, LinkedEGAVGA}, Detect, 0, grOk, VGA, VGAHi, "No error"},
        {"no display",
         false,
         {LinkedEGAVGA},
         Detect,
         0,
         grNotDetected,
         grNotDetected,
         0,
         "Graphics hardware not detected"},
        {"driver not registered",
         true,
         {LinkedCGA},
         Detect,
         0,
         grFileNotFound,
         grFileNotFound,
         0,
         "Device driver file not found (EGAVGA.BGI)"},
        {"VGA asked for", true, {LinkedEGAVGA}, VGA, VGAHi, grOk, VGA, VGAHi, "No error"},
        {"a smaller VGA mode",
         true,
         {LinkedEGAVGA},
         VGA,
         VGAMed,
         grInvalidMode,
         grInvalidMode,
         VGAMed,
         "Invalid graphics mode for selected driver"},
        {"CGA not registered",
         true,
         {LinkedEGAVGA},
         CGA,
         0,
         grFileNotFound,
         grFileNotFound,
         0,
         "Device driver file not found (CGA.BGI)"},
        {"Hercules on this VGA",
         true,
         {LinkedHERC},
         HercMono,
         0,
         grInvalidMode,
         grInvalidMode,
         0,
         "Invalid graphics mode for selected driver"},
        {"no such driver",
         true,
         {LinkedEGAVGA},
         42,
         0,
         grInvalidDriver,
         grInvalidDriver,
         0,
         "Invalid device driver file ()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Framebuffer fb;
        graphtest::RecordingMachine h;
        h.vga = c.vga;
        graph::GraphLibrary lib(fb, h);
        for (std::uint8_t* block : c.registered) ASSERT_GE(lib.RegisterBGIdriver(block), 0);
        Integer driver = c.driver, mode = c.mode;
        lib.InitGraph(driver, mode, "");
        EXPECT_EQ(lib.Active(), c.result == grOk);
        EXPECT_EQ(driver, c.driverAfter);
        EXPECT_EQ(mode, c.modeAfter);
        const Integer result = lib.GraphResult();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(lib.GraphErrorMsg(result), c.message);
    }
}

TEST_F(GraphTest, InitGraphClearsTheScreenAndSetsTheDefaults) {
    screen.Set(300, 200, 7);
    screen.SetBackgroundColour(4);
    Open();
    EXPECT_EQ(CountNonZero(), 0);
    EXPECT_EQ(screen.BackgroundColour(), 0);

    g.LineRel(3, 0);        // from (0, 0) in colour 15
    g.Bar(10, 10, 11, 11);  // solid white
    EXPECT_EQ(screen.Get(0, 0), 15);
    EXPECT_EQ(screen.Get(3, 0), 15);
    EXPECT_EQ(screen.Get(4, 0), 0);
    EXPECT_EQ(screen.Get(11, 11), 15);
    EXPECT_EQ(CountColour(15), 4 + 4);
}

TEST_F(GraphTest, ErrorMessagesNameTheFileLastSought) {
    struct Case {
        Integer code;
        const char* message;
    };
    const Case beforeInit[] = {
        {0, "No error"},
        {-1, "(BGI) graphics not installed"},
        {-2, "Graphics hardware not detected"},
        {-3, "Device driver file not found ()"},
        {-4, "Invalid device driver file ()"},
        {-5, "Not enough memory to load driver"},
        {-6, "Out of memory in scan fill"},
        {-7, "Out of memory in flood fill"},
        {-8, "Font file not found ()"},
        {-9, "Not enough memory to load font"},
        {-10, "Invalid graphics mode for selected driver"},
        {-11, "Graphics error"},
        {-12, "Graphics I/O error"},
        {-13, "Invalid font file ()"},
        {-14, "Invalid font number"},
        {-15, "Graphics error (-15)"},
        {-18, "Invalid version"},
        {1, "Graphics error (1)"},
    };
    for (const Case& c : beforeInit) EXPECT_EQ(g.GraphErrorMsg(c.code), c.message) << c.code;

    Integer driver = Detect, mode = 0;
    g.InitGraph(driver, mode, "");
    EXPECT_EQ(g.GraphErrorMsg(grFileNotFound), "Device driver file not found (EGAVGA.BGI)");
    EXPECT_EQ(g.GraphErrorMsg(grInvalidDriver), "Invalid device driver file (EGAVGA.BGI)");
    EXPECT_EQ(g.GraphErrorMsg(grInvalidFont), "Invalid font file (EGAVGA.BGI)");
}

// Every drawing, colour and text call before InitGraph halts with the guard's line and draws
// nothing.
TEST_F(GraphTest, DrawingBeforeInitGraphHalts) {
    std::uint8_t image[64] = {};
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"ClearViewPort", [&] { g.ClearViewPort(); }},
        {"SetBkColor", [&] { g.SetBkColor(3); }},
        {"SetColor", [&] { g.SetColor(1); }},
        {"SetFillStyle", [&] { g.SetFillStyle(SolidFill, 1); }},
        {"SetTextStyle", [&] { g.SetTextStyle(DefaultFont, HorizDir, 2); }},
        {"OutTextXY", [&] { g.OutTextXY(0, 0, "A"); }},
        {"MoveTo", [&] { g.MoveTo(1, 1); }},
        {"LineRel", [&] { g.LineRel(5, 5); }},
        {"Line", [&] { g.Line(0, 0, 5, 5); }},
        {"Rectangle", [&] { g.Rectangle(0, 0, 5, 5); }},
        {"Circle", [&] { g.Circle(10, 10, 3); }},
        {"Arc", [&] { g.Arc(10, 10, 0, 90, 3); }},
        {"Ellipse", [&] { g.Ellipse(10, 10, 0, 360, 5, 3); }},
        {"PieSlice", [&] { g.PieSlice(10, 10, 0, 360, 3); }},
        {"FloodFill", [&] { g.FloodFill(10, 10, 1); }},
        {"Bar", [&] { g.Bar(0, 0, 5, 5); }},
        {"PutPixel", [&] { g.PutPixel(1, 1, 4); }},
        {"GetPixel", [&] { g.GetPixel(1, 1); }},
        {"ImageSize", [&] { g.ImageSize(0, 0, 3, 3); }},
        {"GetImage", [&] { g.GetImage(0, 0, 3, 3, image); }},
        {"PutImage", [&] { g.PutImage(0, 0, image, NormalPut); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "returned";
        } catch (const FatalHalt& halt) {
            EXPECT_EQ(halt.line, "BGI Error: Graphics not initialized (use InitGraph)");
        }
    }
    EXPECT_EQ(CountNonZero(), 0);
    EXPECT_EQ(screen.BackgroundColour(), 0);
}

}  // namespace
