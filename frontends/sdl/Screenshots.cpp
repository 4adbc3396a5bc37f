// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/Screenshots.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#endif

#include "frontends/sdl/LocalTime.h"
#include "frontends/sdl/XdgDirs.h"
#include "render/picture/ScreenPng.h"

namespace host {

namespace {

#if defined(_WIN32)

// The shell allocates the string behind `folder`, so it is copied into `pictures` before being
// freed. The free runs after a failed call too, where a null pointer is harmless and the returned
// path stays empty.
std::filesystem::path DesktopPictures() {
    PWSTR folder = nullptr;
    std::filesystem::path pictures;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &folder))) pictures = folder;
    CoTaskMemFree(folder);
    return pictures;
}

#else

std::filesystem::path DesktopPictures() { return PicturesDirSetting(); }

#endif

}  // namespace

std::filesystem::path PicturesFolder() {
    std::filesystem::path pictures = DesktopPictures();
    std::error_code ec;
    // With `ec` a folder that cannot be examined counts as missing instead of throwing.
    if (!pictures.empty() && std::filesystem::is_directory(pictures, ec)) return pictures;
    return ".";
}

// `u8string` yields char8_t units, which std::string does not take directly, so they are copied
// one by one.
std::string Utf8(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::optional<std::filesystem::path> SaveScreenshot(const Framebuffer& fb,
                                                    const std::filesystem::path& folder,
                                                    std::string& error) {
    std::time_t now = std::time(nullptr);
    std::tm local = LocalTime(now);
    // Eight digits, a hyphen and six digits: 15 characters and the ending null fit.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string name = "vorngame-" + std::string(stamp);
    std::filesystem::path path = folder / (name + ".png");
    std::error_code ec;
    // The second picture of one second gets "-2", the third "-3". If the lookup itself fails,
    // `exists` returns false, which ends the loop and leaves the write to report the trouble.
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder / (name + "-" + std::to_string(n) + ".png");
    // Cleared so that an older error is not given as the reason; still zero after a failure, it
    // selects the general text.
    errno = 0;
    if (!WriteScreenPng(fb, path)) {
        error = errno ? std::strerror(errno) : "the file could not be written";
        // Removes what a failed write may have left, after the reason has been read from errno.
        std::filesystem::remove(path, ec);
        return std::nullopt;
    }
    return path;
}

void TakeScreenshot(const Framebuffer& fb, OutputWriter& output) {
    std::string error;
    std::filesystem::path folder = PicturesFolder();
    if (auto path = SaveScreenshot(fb, folder, error))
        output.Write(OutputWriter::Out, "Vorngame: screenshot saved to " + Utf8(*path) + "\n");
    else
        output.Write(OutputWriter::Err,
                     "Vorngame: no screenshot in " + Utf8(folder) + ": " + error + "\n");
}

}  // namespace host
