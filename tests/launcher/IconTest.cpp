// SPDX-License-Identifier: GPL-2.0-or-later
// The application icon as built, and the Windows launcher's executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "assets/HeliIcon.h"
#include "launcher/TestProcess.h"

namespace {

using Bytes = std::string;

// Checks the built icon and the Windows launcher as raw bytes, read at fixed offsets through U16
// and U32, which take the low byte first. Decode turns the icon file into rows of palette indices,
// which the tests compare with the HeliIcon tables and then examine as a picture. The executable's
// tests start from the PE header that SetUp finds, and follow addresses through the section table.
// Bytes are made unsigned before they are joined, since a negative char would fill the higher
// bits, and at() throws when a file is too short.
unsigned U16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint8_t>(b.at(at)) | static_cast<std::uint8_t>(b.at(at + 1)) << 8;
}
// The icon's image size is stored as E8 02 00 00: the halves are 0x02E8 and 0, giving 744.
std::uint32_t U32(const Bytes& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// The icon file decoded back into the table's alphabet of palette indices,
// -1 for a transparent pixel.
struct DecodedIcon {
    // Indexed [y][x], with the top row first.
    std::vector<std::vector<int>> pixels;
    std::vector<HeliIcon::Rgb> palette;
};

DecodedIcon Decode(const Bytes& ico) {
    DecodedIcon icon;
    // Follows the file's own offsets: the directory entry at 6 gives the image's place, and the
    // image starts with its header's size. For this icon that is 22, then a palette at 22 + 40 =
    // 62, colours at 126 and the mask at 638.
    std::size_t image = U32(ico, 6 + 12);
    std::size_t palette = image + U32(ico, image);
    // A palette entry is blue, green, red and a fourth byte that is not used here.
    for (int i = 0; i < 16; ++i)
        icon.palette.push_back({static_cast<std::uint8_t>(ico.at(palette + 4 * i + 2)),
                                static_cast<std::uint8_t>(ico.at(palette + 4 * i + 1)),
                                static_cast<std::uint8_t>(ico.at(palette + 4 * i))});
    std::size_t colours = palette + 16 * 4, mask = colours + 32 * 16;
    icon.pixels.assign(32, std::vector<int>(32));
    for (int row = 0; row < 32; ++row) {
        int y = 31 - row;  // bottom row first
        for (int x = 0; x < 32; ++x) {
            auto byte = static_cast<std::uint8_t>(ico.at(colours + row * 16 + x / 2));
            // Two pixels share a byte, the left one in the high half: x = 5 is the low half of
            // byte 2 in its row.
            int index = x % 2 == 0 ? byte >> 4 : byte & 0x0F;
            auto maskByte = static_cast<std::uint8_t>(ico.at(mask + row * 4 + x / 8));
            // One bit a pixel, the leftmost highest: x = 10 is in byte 1 of the row, shifted down
            // by 7 - 2 = 5.
            bool transparent = (maskByte >> (7 - x % 8)) & 1;
            icon.pixels[y][x] = transparent ? -1 : index;
        }
    }
    return icon;
}

class Icon : public testing::Test {
protected:
    void SetUp() override {
        ico_ = testprocess::ReadFile(VORNAKEL32_ICO);
        ASSERT_FALSE(ico_.empty()) << VORNAKEL32_ICO;
    }
    Bytes ico_;
};

TEST_F(Icon, IsOne32x32ImageIn16ColoursWithAMask) {
    // File header, directory entry, bitmap header, 16 colours of 4 bytes, 32 rows of 16 bytes and
    // 32 mask rows of 4 bytes: 766 in all. Being an ASSERT, it keeps the reads below inside the
    // file.
    ASSERT_EQ(ico_.size(), 6u + 16 + 40 + 64 + 512 + 128);
    EXPECT_EQ(U16(ico_, 0), 0u);
    EXPECT_EQ(U16(ico_, 2), 1u) << "icon, not cursor";
    EXPECT_EQ(U16(ico_, 4), 1u) << "images";
    EXPECT_EQ(static_cast<std::uint8_t>(ico_[6]), 32);
    EXPECT_EQ(static_cast<std::uint8_t>(ico_[7]), 32);
    EXPECT_EQ(static_cast<std::uint8_t>(ico_[8]), 16) << "colours";
    EXPECT_EQ(U16(ico_, 6 + 6), 4u) << "bits per pixel in the directory";
    EXPECT_EQ(U32(ico_, 6 + 8), ico_.size() - 22) << "image size";
    EXPECT_EQ(U32(ico_, 6 + 12), 22u) << "image offset";
    EXPECT_EQ(U32(ico_, 22), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(U32(ico_, 22 + 4), 32u);
    // An icon's bitmap header counts the rows of the colours and of the mask together, 32 + 32.
    EXPECT_EQ(U32(ico_, 22 + 8), 64u) << "colour bits and mask";
    EXPECT_EQ(U16(ico_, 22 + 14), 4u) << "bits per pixel in the image";
    EXPECT_EQ(U32(ico_, 22 + 16), 0u) << "uncompressed";
}

TEST_F(Icon, HoldsTheDrawingPixelForPixel) {
    DecodedIcon icon = Decode(ico_);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(icon.palette[i].r, HeliIcon::Palette[i].r) << "colour " << i;
        EXPECT_EQ(icon.palette[i].g, HeliIcon::Palette[i].g) << "colour " << i;
        EXPECT_EQ(icon.palette[i].b, HeliIcon::Palette[i].b) << "colour " << i;
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(icon.pixels[y][x], HeliIcon::ColourIndex(HeliIcon::Rows[y][x]))
                << "pixel " << x << "," << y;
}

// What the drawing must show: a helicopter facing right, its tail to the
// left ending in a red fin, a rotor above, transparent around it.
TEST_F(Icon, ShowsAHelicopterFacingRight) {
    DecodedIcon icon = Decode(ico_);
    constexpr int Black = 0, Blue = 1, Red = 4, LightBlue = 9, Yellow = 14;
    std::set<int> used;
    // Each starts beyond the picture on the far side, so the first pixel of its colour replaces
    // it. A colour that is missing altogether shows in the set of used ones.
    int yellowLeft = 32, yellowRight = -1, yellowTop = 32, redRight = -1, blueLeft = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int c = icon.pixels[y][x];
            used.insert(c);
            if (c == Yellow) {
                yellowLeft = std::min(yellowLeft, x);
                yellowRight = std::max(yellowRight, x);
                yellowTop = std::min(yellowTop, y);
            }
            if (c == Red) redRight = std::max(redRight, x);
            if (c == Blue) blueLeft = std::min(blueLeft, x);
        }
    EXPECT_EQ(used, (std::set<int>{-1, Black, Blue, Red, LightBlue, Yellow}));
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_EQ(icon.pixels[y][x], -1) << "corner " << x << "," << y;
    EXPECT_LT(redRight, yellowLeft) << "the fin ends the tail on the left";
    // If the yellow ran from 10 to 25, the middle would be 17 and the blue could start at 18 at
    // the earliest.
    EXPECT_GT(blueLeft, (yellowLeft + yellowRight) / 2) << "the cockpit is at the front, right";

    int longestBlackRunAbove = 0;
    for (int y = 0; y < yellowTop; ++y)
        for (int x = 0, run = 0; x < 32; ++x) {
            // Any other colour resets the run, and each row starts at 0, so only an unbroken
            // horizontal line counts.
            run = icon.pixels[y][x] == Black ? run + 1 : 0;
            longestBlackRunAbove = std::max(longestBlackRunAbove, run);
        }
    EXPECT_GE(longestBlackRunAbove, yellowRight - yellowLeft) << "a rotor spans the body";
}

// The cross-built launcher: a GUI program for x64 Windows that needs no
// runtime DLLs beside it and carries the icon.
class WindowsExecutable : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORNAKEL32_EXE).empty())
            GTEST_SKIP() << "Vornakel32.exe was not built: mingw-w64 (x86_64-w64-mingw32-g++ and "
                            "-windres) was not found when the build was configured, or "
                            "VORNAKEL32_CROSS_BUILD is off";
        exe_ = testprocess::ReadFile(VORNAKEL32_EXE);
        // Makes sure that the header's pointer at 0x3C can be read.
        ASSERT_GT(exe_.size(), 0x200u) << VORNAKEL32_EXE;
        ASSERT_EQ(exe_.substr(0, 2), "MZ");
        pe_ = U32(exe_, 0x3C);
        // The length is given because the signature holds two zero bytes, at which a plain literal
        // would end.
        ASSERT_EQ(exe_.substr(pe_, 4), Bytes("PE\0\0", 4));
    }

    // The signature takes 4 bytes and the file header 20.
    std::size_t OptionalHeader() const { return pe_ + 24; }

    // File offset of a virtual address, through the section table.
    std::size_t FileOffset(std::uint32_t rva) const {
        // The section table follows the optional header, whose size is in the file header; the
        // number of sections is at pe_ + 6.
        std::size_t sections = OptionalHeader() + U16(exe_, pe_ + 20);
        for (unsigned i = 0; i < U16(exe_, pe_ + 6); ++i) {
            std::size_t s = sections + 40 * i;
            std::uint32_t va = U32(exe_, s + 12), size = U32(exe_, s + 8), raw = U32(exe_, s + 20);
            // An address keeps its distance from the section's start: 0x3010 in a section loaded
            // at 0x3000 and stored at 0x1A00 is at 0x1A10 in the file.
            if (rva >= va && rva < va + size) return raw + (rva - va);
        }
        throw std::out_of_range("address outside every section");
    }

    Bytes exe_;
    std::size_t pe_ = 0;
};

TEST_F(WindowsExecutable, IsAGuiProgramForX64) {
    EXPECT_EQ(U16(exe_, pe_ + 4), 0x8664u) << "machine";
    // The import test relies on this format: its data directories start at 112 in the optional
    // header.
    EXPECT_EQ(U16(exe_, OptionalHeader()), 0x20Bu) << "PE32+";
    EXPECT_EQ(U16(exe_, OptionalHeader() + 68), 2u) << "subsystem: 2 is the Windows GUI";
}

TEST_F(WindowsExecutable, ImportsOnlyFromWindowsItself) {
    std::uint32_t imports = U32(exe_, OptionalHeader() + 112 + 8);  // data directory 1
    ASSERT_NE(imports, 0u);
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "shell32.dll",
                                          "msvcrt.dll",   "gdi32.dll",  "advapi32.dll"};
    std::vector<std::string> dlls;
    // Import descriptors are 20 bytes each with the address of the DLL's name at 12; an entry
    // without a name ends the list.
    for (std::size_t d = FileOffset(imports); U32(exe_, d + 12) != 0; d += 20) {
        std::string name(exe_.c_str() + FileOffset(U32(exe_, d + 12)));
        // Windows ignores case in DLL names, so KERNEL32.dll has to match the lower-case set.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        dlls.push_back(name);
    }
    // Also keeps an empty list from passing, since the loop below would then check nothing.
    EXPECT_TRUE(std::find(dlls.begin(), dlls.end(), "shell32.dll") != dlls.end());
    for (const std::string& dll : dlls)
        EXPECT_TRUE(system.count(dll) || dll.rfind("api-ms-win-", 0) == 0)
            << dll << " would have to ship beside the launcher";
}

TEST_F(WindowsExecutable, CarriesTheIcon) {
    Bytes ico = testprocess::ReadFile(VORNAKEL32_ICO);
    // With nothing after the first 22 bytes the search would be for an empty string, which is
    // found in any file.
    ASSERT_GT(ico.size(), 22u);
    // A program stores the image without the icon file's header and directory entry, so those 22
    // bytes are left out of the search.
    EXPECT_NE(exe_.find(ico.substr(22)), Bytes::npos) << "the icon's image is not in the program";
}

}  // namespace
