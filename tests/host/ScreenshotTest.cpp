// SPDX-License-Identifier: GPL-2.0-or-later
// F12's picture files: the folder they go to, the names they get, and the picture in them, read
// back as any PNG reader reads it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frontends/sdl/Screenshots.h"
#include "pc/Framebuffer.h"

namespace fs = std::filesystem;

namespace {

// An environment variable set (or taken away) for one test, and put back after it.
class EnvSet {
public:
    // The old value is copied into old_ before Put runs, because setenv may overwrite or free the
    // text that getenv points to.
    EnvSet(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Put(value);
    }
    ~EnvSet() { Put(old_); }
    // A copy would put the old value back a second time, at the end of its own life, perhaps in
    // the middle of another setting.
    EnvSet(const EnvSet&) = delete;
    EnvSet& operator=(const EnvSet&) = delete;

private:
    void Put(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
        // The C library takes up a changed TZ for certain only at tzset; for other variables the
        // call changes nothing.
        tzset();
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty when the variable was not set at all, which is distinct from set to "": the destructor
    // then unsets it again.
    std::optional<std::string> old_;
};

// A folder that lives as long as the object. The process id keeps test programs running side by
// side apart, but two objects of the same name in one process would share a folder.
class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : path_(fs::temp_directory_path() / (name + std::to_string(getpid()))) {
        // An earlier process with the same id may have left files here, and they would take names
        // the test expects to be free.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// user-dirs.dirs as xdg-user-dirs-update writes it, with the pictures line given.
void WriteUserDirs(const fs::path& config, const std::string& picturesLine) {
    // An ofstream makes no folders, so without this the file would silently not be written.
    fs::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "# This file is written by xdg-user-dirs-update\n"
                                             << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                             << picturesLine << "\n"
                                             << "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n";
}

struct FolderCase {
    const char* name;
    bool configHomeSet;        // XDG_CONFIG_HOME points at home/cfg; else unset
    const char* picturesLine;  // in user-dirs.dirs; "" for no such file; @ stands for home
    const char* created;       // the folder made below home, or ""
    const char* expected;      // below home, or "." for the current folder
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class PicturesFolderOf : public ::testing::TestWithParam<FolderCase> {};

// The files are laid out first, then the environment is pointed at them, and only then is the
// folder asked for. The EnvSets are declared after home, so the variables are put back before the
// folder is removed.
TEST_P(PicturesFolderOf, TheUsersSettingWhenTheFolderIsThereElseTheCurrentFolder) {
    const FolderCase& c = GetParam();
    TempFolder home("vorngame-home-");
    fs::path config = c.configHomeSet ? home.path() / "cfg" : home.path() / ".config";
    std::string line = c.picturesLine;
    // Only "@" is filled in here: with home /tmp/h, "@/Shots" becomes "/tmp/h/Shots". "$HOME"
    // stays as it is in the file, for PicturesFolder to resolve.
    if (auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, home.path());
    if (!line.empty()) WriteUserDirs(config, line);
    if (*c.created) fs::create_directories(home.path() / c.created);
    EnvSet homeVar("HOME", home.path().string());
    EnvSet picturesVar("XDG_PICTURES_DIR", std::nullopt);  // the folder as the file names it
    EnvSet configVar("XDG_CONFIG_HOME",
                     c.configHomeSet ? std::optional(config.string()) : std::nullopt);

    fs::path expected = std::string(c.expected) == "." ? fs::path(".") : home.path() / c.expected;
    EXPECT_EQ(host::PicturesFolder(), expected);
}

// FolderMissing differs from UsualDesktop only in the folder not being made; NoSettingsFile has
// the folder but no file, so a folder named Pictures is not enough by itself.
INSTANTIATE_TEST_SUITE_P(
    Settings, PicturesFolderOf,
    ::testing::Values(
        FolderCase{"UsualDesktop", false, "XDG_PICTURES_DIR=\"$HOME/Pictures\"", "Pictures",
                   "Pictures"},
        FolderCase{"ConfigHomeSet", true, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "Bilder", "Bilder"},
        FolderCase{"AbsolutePath", false, "XDG_PICTURES_DIR=\"@/Shots\"", "Shots", "Shots"},
        FolderCase{"FolderMissing", false, "XDG_PICTURES_DIR=\"$HOME/Pictures\"", "", "."},
        FolderCase{"NoSettingsFile", false, "", "Pictures", "."}),
    [](const auto& info) { return std::string(info.param.name); });

// The name a shot taken at `moment` gets, in a zone 14 hours ahead of UTC.
std::string NameAt(std::time_t moment) {
    // Shifting the time and then reading it as UTC gives the local time without the TZ setting
    // under test: moment 0 becomes "vorngame-19700101-140000".
    moment += 14 * 3600;
    std::tm utc{};
    gmtime_r(&moment, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "vorngame-%Y%m%d-%H%M%S", &utc);
    return stamp;
}

TEST(ScreenshotName, IsTheLocalDateAndTimeAndShotsInOneSecondAreNumbered) {
    TempFolder folder("vorngame-shots-");
    EnvSet zone("TZ", "UTC-14");  // POSIX: 14 hours east of Greenwich, as Kiritimati
    Framebuffer fb;
    std::string error;
    // Two shots in one second: the first kept, the second numbered. Tried again when the clock
    // moved on to another second between them.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A retry can begin in the same second as the last attempt, whose files would then push
        // the numbering on.
        fs::remove_all(folder.path());
        fs::create_directories(folder.path());
        // Read before the first shot and after the third: when both readings agree, all three
        // shots fell in that second and NameAt(before) holds for each.
        std::time_t before = std::time(nullptr);
        auto first = host::SaveScreenshot(fb, folder.path(), error);
        auto second = host::SaveScreenshot(fb, folder.path(), error);
        auto third = host::SaveScreenshot(fb, folder.path(), error);
        std::time_t after = std::time(nullptr);
        ASSERT_TRUE(first && second && third) << error;
        if (before != after) continue;
        EXPECT_EQ(first->filename().string(), NameAt(before) + ".png");
        EXPECT_EQ(second->filename().string(), NameAt(before) + "-2.png");
        EXPECT_EQ(third->filename().string(), NameAt(before) + "-3.png");
        EXPECT_EQ(first->parent_path(), folder.path());
        for (const auto& shot : {*first, *second, *third})
            EXPECT_GT(fs::file_size(shot), 0u) << shot;
        return;
    }
    FAIL() << "no two shots fell in one second";
}

TEST(ScreenshotName, AFolderThatCannotBeWrittenGivesNoFileAndSaysWhy) {
    std::string error;
    Framebuffer fb;
    EXPECT_FALSE(host::SaveScreenshot(fb, "/nonexistent/vorngame", error));
    EXPECT_FALSE(error.empty());
}

// Four bytes, highest first, as PNG stores its numbers: 00 00 02 80 is 640. The casts to unsigned
// char keep bytes from 0x80 up from being sign-extended. The caller sees to it that at + 3 lies
// inside s.
std::uint32_t Be32(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// PNG's predictor: whichever of left (a), above (b) and above-left (c) is nearest to a + b - c,
// ties going to a, then b. For 50, 60, 40 the estimate is 70, the distances are 20, 10, 30, and b
// is taken.
int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit indexed PNG as 0xRRGGBB pixels, row by row from the top; empty when it is not one.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[y * width + x]; }
};

// Gathers the header, palette and packed data chunk by chunk, unpacks the data, undoes each row's
// filter and looks the resulting indices up in the palette.
Image ReadIndexedPng(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::string png(std::istreambuf_iterator<char>(f), {});
    Image image;
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) return image;
    std::vector<std::uint32_t> palette;
    std::string packed;
    int depth = 0, type = 0;
    // A chunk is a 4-byte length, a 4-byte kind, the data and a 4-byte checksum, hence 12 bytes
    // beside the data. The checksum is stepped over, not compared.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = Be32(png, at);
        std::string kind = png.substr(at + 4, 4), data = png.substr(at + 8, length);
        if (kind == "IHDR") {
            image.width = static_cast<int>(Be32(data, 0));
            image.height = static_cast<int>(Be32(data, 4));
            depth = static_cast<unsigned char>(data[8]);
            type = static_cast<unsigned char>(data[9]);
        } else if (kind == "PLTE") {
            for (std::size_t i = 0; i + 2 < data.size(); i += 3)
                palette.push_back(static_cast<unsigned char>(data[i]) << 16 |
                                  static_cast<unsigned char>(data[i + 1]) << 8 |
                                  static_cast<unsigned char>(data[i + 2]));
        } else if (kind == "IDAT") {
            // The IDAT chunks are pieces of a single zlib stream, so they are joined before
            // anything is unpacked.
            packed += data;
        }
        at += 12 + length;
    }
    // Colour type 3 is indexed; at depth 8 a pixel is one byte, which the row arithmetic below
    // relies on. Without an IHDR both are still 0 and the result is empty too.
    if (depth != 8 || type != 3) return {};
    // Each row starts with a byte naming its filter: 641 bytes for 640 pixels.
    std::size_t stride = static_cast<std::size_t>(image.width) + 1;
    std::vector<unsigned char> raw(stride * image.height);
    // uncompress takes the room available in size and leaves the count written there, so the
    // comparison below catches a picture with too few bytes.
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK ||
        size != raw.size())
        return {};
    // The row above the first counts as zeros.
    std::vector<unsigned char> prior(image.width, 0), row(image.width);
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* line = &raw[y * stride];
        for (int x = 0; x < image.width; ++x) {
            // The neighbours come from the restored rows, not from the filtered bytes in line;
            // beyond the left edge they are 0.
            int a = x ? row[x - 1] : 0, b = prior[x], c = x ? prior[x - 1] : 0;
            // In the order of PNG's filter numbers: none, sub, up, average, Paeth.
            int add[] = {0, a, b, (a + b) / 2, Paeth(a, b, c)};
            // The sum wraps at 256, as the filters require: 250 + 10 gives 4.
            row[x] = static_cast<unsigned char>(line[1 + x] + add[line[0] % 5]);
        }
        // An index beyond the palette becomes 0xDEADBEEF, which has more than 24 bits and so
        // equals no colour a test expects.
        for (int x = 0; x < image.width; ++x)
            image.pixels.push_back(row[x] < palette.size() ? palette[row[x]] : 0xDEADBEEF);
        prior = row;
    }
    return image;
}

TEST(ScreenshotPicture, Is640x480InThePalettesColoursTheRightWayUp) {
    TempFolder folder("vorngame-picture-");
    Framebuffer fb;
    fb.SetBackgroundColour(1);  // pixels of value 0 show blue
    // From 1, since value 0 shows the background colour instead of its own.
    for (int value = 1; value < 16; ++value) fb.Set(100 + value, 200, value);
    // Four different corners tell every flip: mirrored, red and green change places; upside down,
    // red and yellow do.
    fb.Set(0, 0, 4);       // top left: red
    fb.Set(639, 0, 2);     // top right: green
    fb.Set(0, 479, 14);    // bottom left: yellow
    fb.Set(639, 479, 15);  // bottom right: white
    std::string error;
    auto shot = host::SaveScreenshot(fb, folder.path(), error);
    ASSERT_TRUE(shot) << error;
    Image image = ReadIndexedPng(*shot);
    // These stop the test on a wrong size, since At does not check its range and an unreadable
    // file gives no pixels.
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);

    // The EGA/VGA default palette, colour by colour.
    const std::uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int value = 1; value < 16; ++value)
        EXPECT_EQ(image.At(100 + value, 200), ega[value]) << "colour " << value;
    // None of the Set calls touched this pixel.
    EXPECT_EQ(image.At(320, 300), 0x0000AAu) << "the background colour";
    EXPECT_EQ(image.At(0, 0), 0xAA0000u);
    EXPECT_EQ(image.At(639, 0), 0x00AA00u);
    EXPECT_EQ(image.At(0, 479), 0xFFFF55u);
    EXPECT_EQ(image.At(639, 479), 0xFFFFFFu);
}

}  // namespace
