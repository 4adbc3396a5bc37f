// SPDX-License-Identifier: GPL-2.0-or-later
// The folders a Linux desktop keeps a user's settings and pictures in, by the XDG rules.
#pragma once
#include <string>

namespace host {

// $XDG_CONFIG_HOME when it is an absolute path (a relative one is ignored), else ~/.config; ""
// when neither is there. On Windows, %APPDATA%.
std::string ConfigHome();

// The pictures folder as the desktop names it: $XDG_PICTURES_DIR from the environment, else the
// one in user-dirs.dirs of the settings folder, with $HOME put in; "" when neither names one.
std::string PicturesDirSetting();

}  // namespace host
