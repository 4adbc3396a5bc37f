// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/Remapping.h"

#include "frontends/sdl/KeyInput.h"

namespace host {

namespace {

// The game's keys by the name of what they do.
struct Target {
    std::string_view name;
    PcKey key;
};
// These names follow the prefix in a setting's name, so "key.fire" and "pad.fire" both lead to the
// space bar.
constexpr Target Targets[] = {
    {"left", keys::Left},
    {"right", keys::Right},
    {"fire", keys::Space},
    {"quit", keys::Esc},
};

// Both prefixes must stay the same length: ReadRemapping cuts KeyPrefix.size() characters from
// either kind of name.
constexpr std::string_view KeyPrefix = "key.", PadPrefix = "pad.";

// Strips blanks and tabs at both ends and keeps those inside, so " Left Ctrl " becomes "Left
// Ctrl". Text of nothing but blanks gives an empty view.
std::string_view Trim(std::string_view s) {
    const char* space = " \t";
    auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

std::string Quoted(std::string_view s) {
    std::string quoted(1, '\'');
    quoted.append(s);
    quoted.push_back('\'');
    return quoted;
}

// The host's own keys stay the host's: the PC would never see them.
std::optional<std::string_view> HostKeyUse(SDL_Scancode position) {
    if (position == ScreenshotKey) return "the screenshot";
    if (position == SDL_SCANCODE_PAUSE) return "the pause";
    return std::nullopt;
}

}  // namespace

// Gives nothing when the name is no remapping setting, with `error` untouched; false when it is
// one but its value is bad, with `error` filled in; true when the value was taken.
std::optional<bool> ReadRemapping(std::string_view name, std::string_view value, Remapping& into,
                                  std::string& error) {
    bool pad = name.starts_with(PadPrefix);
    if (!pad && !name.starts_with(KeyPrefix)) return std::nullopt;
    std::string_view what = name.substr(KeyPrefix.size());
    const Target* target = nullptr;
    for (const Target& t : Targets)
        if (t.name == what) target = &t;
    // An unknown action such as "key.jump" counts as a name not handled here, not as a bad value.
    if (!target) return std::nullopt;

    // Names are gathered in a copy, so a bad one halfway through the list leaves `into` as it was.
    Remapping read = into;
    std::size_t names = 0;
    // In "a,b" the first comma is at 1 and start moves to 2; no further comma is found, so the
    // end, 3, stands in for it and start becomes 4, which ends the loop.
    for (std::size_t start = 0; start <= value.size();) {
        std::size_t comma = std::min(value.find(',', start), value.size());
        // SDL's lookups need a terminated string, which a view into the value doesn't provide.
        std::string one(Trim(value.substr(start, comma - start)));
        start = comma + 1;
        // Stray commas are forgiven: "a,,b" reads as two names.
        if (one.empty()) continue;
        ++names;
        if (pad) {
            SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(one.c_str());
            if (button == SDL_CONTROLLER_BUTTON_INVALID) {
                error = std::string(name) + ": no controller button " + Quoted(one) +
                        " (a, b, x, y, back, start, leftshoulder, rightshoulder, dpleft ...)";
                return false;
            }
            read.buttons.emplace_back(button, target->key);
        } else {
            SDL_Scancode position = SDL_GetScancodeFromName(one.c_str());
            if (position == SDL_SCANCODE_UNKNOWN) {
                error = std::string(name) + ": no key " + Quoted(one) +
                        " (keys as SDL names them: a, Left, Space, Keypad 4, Left Ctrl ...)";
                return false;
            }
            if (auto use = HostKeyUse(position)) {
                error = std::string(name) + ": " + Quoted(one) + " is the host's key for " +
                        std::string(*use);
                return false;
            }
            // Added after the pairs already there, so one action can have several keys, and
            // earlier settings for it stay.
            read.keys.emplace_back(position, target->key);
        }
    }
    // Reached with an empty value, or one of only commas and blanks.
    if (names == 0) {
        error = std::string(name) + " takes one or more names separated by commas";
        return false;
    }
    into = std::move(read);
    return true;
}

}  // namespace host
