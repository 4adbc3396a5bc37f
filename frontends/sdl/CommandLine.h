// SPDX-License-Identifier: GPL-2.0-or-later
// The host's command line and its config file. The game takes no arguments; these set up the PC
// beneath it. Every option is one row of a table, so adding one is adding a row.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/sdl/HostSettings.h"

namespace host {

// What the messages begin with, and the command a player types.
inline constexpr char ProgramName[] = "Vorngame";
#if defined(_WIN32)
inline constexpr char CommandName[] = "Vorngame";
#else
inline constexpr char CommandName[] = "vorngame";
#endif
inline constexpr char ConfigFileName[] = "vorngame.conf";
// A handful of settings; a bigger file is not one.
inline constexpr std::size_t MaxConfigBytes = 64 * 1024;

// What the command line asks for, beside the settings.
struct Invocation {
    HostSettings settings;
    bool help = false;
    bool version = false;
    std::string recordTo;    // write a recording of the game here
    std::string replayFrom;  // play this recording instead
};

// Applies `args` (without the program's name) over `into`; false with a message on the first
// one that is wrong.
bool ParseArguments(const std::vector<std::string_view>& args, Invocation& into,
                    std::string& error);
// Applies a config file's text ("name = value" lines, # comments) over `into`. A setting it does
// not know is skipped, with a line naming it in `skipped`; false with a message naming the line
// when any other line is wrong, leaving `into` untouched.
bool ParseConfig(std::string_view text, HostSettings& into, std::string& error,
                 std::vector<std::string>* skipped = nullptr);
// The config file: vorngame/vorngame.conf in the settings folder (XdgDirs.h; "" when there is
// none).
std::string ConfigPath();

std::string HelpText();
std::string VersionText();

// The config file if there is one, then the command line over it. Prints help, version or a
// bad option's line; `exitCode` is set when the program is to end at once (0, or 2 for a bad
// option). A broken config file gives one line on standard error and is ignored.
bool ReadInvocation(int argc, char** argv, Invocation& into, int& exitCode);

}  // namespace host
