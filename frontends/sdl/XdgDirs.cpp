// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/XdgDirs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace host {

namespace {

// Works out the settings and pictures folders from environment variables, the pictures folder also
// from a file in the settings folder. An unset variable reads as an empty one, so one test covers
// both, and an empty result tells the caller that no folder was found.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string ConfigHome() {
#if defined(_WIN32)
    // Windows keeps a user's settings in the roaming application data folder.
    if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData) {
        std::u8string text = std::filesystem::path(appData).generic_u8string();
        return std::string(text.begin(), text.end());
    }
    return "";
#else
    std::string xdg = Env("XDG_CONFIG_HOME");
    if (xdg.starts_with('/')) return xdg;
    if (std::string home = Env("HOME"); !home.empty()) return home + "/.config";
    return "";
#endif
}

std::string PicturesDirSetting() {
    if (std::string set = Env("XDG_PICTURES_DIR"); !set.empty()) return set;
    std::string config = ConfigHome();
    if (config.empty()) return "";
    // Lines like XDG_PICTURES_DIR="$HOME/Pictures", as xdg-user-dirs-update writes them.
    std::ifstream dirs(config + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(dirs, line);) {
        if (!line.starts_with(key) || !line.ends_with('"')) continue;
        // Cuts away the 18-character key and the closing quote: XDG_PICTURES_DIR="$HOME/Pics" is
        // 29 characters, so 10 are taken from position 18. The first line that fits settles the
        // result.
        std::string path = line.substr(key.size(), line.size() - key.size() - 1);
        if (path.starts_with("$HOME")) path = Env("HOME") + path.substr(5);
        return path;
    }
    return "";
}

}  // namespace host
