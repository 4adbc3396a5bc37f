// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers as the PC keyboard's keys: the D-pad or the left stick are the arrows, A the
// space bar, Start or Back Esc, unless the player remapped buttons (KeyLayout). A key goes down
// when the first of its controls does and up when the last lets go; a controller unplugged lets go
// of everything it held. Plugged in at any time.
#pragma once
#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <cstdint>
#include <map>

#include "pc/MachineView.h"
#include "frontends/sdl/KeyInput.h"

namespace host {

// How far the stick must lean before it counts as an arrow, and how far back before it does not
// (so a stick resting near the line does not chatter).
inline constexpr int StickPressed = 16000;
inline constexpr int StickReleased = 12000;
// While a controller is there, waits wake this often to read it: its events do not wake a wait
// on the window system's descriptor.
inline constexpr Micros GamepadPoll = 8 * MicrosPerMilli;

class Gamepads {
public:
    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's game controller support; the controllers already there arrive as events.
    bool Start();
    // A controller event seen at machine time `at`, which the machine has reached: the keys it
    // moves enter by `keys`; true when keys went down or up.
    bool Handle(const SDL_Event& e, KeyEntry& keys, MachineView& m, Micros at);
    bool Any() const { return !pads_.empty(); }
    static bool IsGamepadEvent(const SDL_Event& e);

private:
    // What a controller holds down: per PC key, a bit for each control standing for it.
    using Held = std::array<std::uint32_t, 6>;
    struct Pad {
        SDL_GameController* controller;
        Held held{};
    };
    struct Entry {
        KeyEntry& keys;
        MachineView& m;
        Micros at;
    };
    bool Set(const Entry& to, Held& held, int key, std::uint32_t control, bool down);
    bool ReleaseAll(const Entry& to, Held& held);

    bool started_ = false;
    std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace host
