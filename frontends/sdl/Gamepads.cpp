// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/Gamepads.h"

#include <SDL.h>

#include <cstdlib>

#include "pc/PcKeys.h"

namespace host {

namespace {

// Turns SDL controller events into presses and releases of six PC keys. Handle finds the
// controller by its instance id, works out which key a button or stick movement stands for, and
// passes it to Set, which updates that controller's held bits and enters a key change only when
// the key's first control goes down or its last lets go. A controller must have been added before
// its buttons or stick count; events from unknown ids are ignored.
constexpr PcKey Keys[] = {keys::Left, keys::Right, keys::Up, keys::Down, keys::Space, keys::Esc};
// Indexes both Keys and a Held array, so its order must match that of Keys.
enum KeyIndex { LeftKey, RightKey, UpKey, DownKey, SpaceKey, EscKey };

// The controls, one bit each: every button its own, and the stick.
constexpr std::uint32_t ButtonBit(SDL_GameControllerButton b) { return std::uint32_t{1} << b; }
// The top bit, kept clear of the button bits by the assertion below, so stick and D-pad can hold
// the same arrow independently.
constexpr std::uint32_t Stick = std::uint32_t{1} << 31;
static_assert(SDL_CONTROLLER_BUTTON_MAX < 31);

// The index of a PC key among those a controller can send, or -1.
int IndexOf(PcKey key) {
    for (int i = 0; i < static_cast<int>(std::size(Keys)); ++i)
        if (Keys[i] == key) return i;
    return -1;
}

}  // namespace

// Controllers are closed while SDL's controller support is still running.
Gamepads::~Gamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::Start() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return started_;
}

bool Gamepads::IsGamepadEvent(const SDL_Event& e) {
    return e.type >= SDL_CONTROLLERAXISMOTION && e.type <= SDL_CONTROLLERDEVICEREMAPPED;
}

bool Gamepads::Set(const Entry& to, Held& held, int key, std::uint32_t control, bool down) {
    std::uint32_t before = held[key];
    held[key] = down ? before | control : before & ~control;
    // Only a change between no control and some control moves the key. With Start and Back both on
    // Esc, pressing Back while Start is down, then letting go of Start, enters nothing; letting go
    // of Back enters the release.
    if ((before != 0) == (held[key] != 0)) return false;
    if (held[key])
        to.keys.Enter(to.m, KeyChange::Press(Keys[key]), to.at);
    else if (to.keys.IsDown(Keys[key]))
        to.keys.Enter(to.m, KeyChange::Release(Keys[key]), to.at);
    return true;
}

bool Gamepads::ReleaseAll(const Entry& to, Held& held) {
    bool changed = false;
    // Clearing all bits lets go of a key whatever held it; keys not held are left alone.
    for (int key = 0; key < static_cast<int>(held.size()); ++key)
        changed |= Set(to, held, key, ~std::uint32_t{0}, false);
    return changed;
}

bool Gamepads::Handle(const SDL_Event& e, KeyEntry& keys, MachineView& m, Micros at) {
    const Entry to{keys, m, at};
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // The index of a device now there; joysticks that are no game controller stay out.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                // An added event carries a device index, but later events carry the instance id,
                // so the map is keyed by that.
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (pads_.contains(id))
                    SDL_GameControllerClose(c);  // told twice: SDL's own and ours at start
                else
                    pads_.emplace(id, Pad{c});
            }
            return false;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto pad = pads_.find(e.cdevice.which);
            if (pad == pads_.end()) return false;
            // Must come before the erase, which destroys the held bits.
            bool changed = ReleaseAll(to, pad->second.held);
            SDL_GameControllerClose(pad->second.controller);
            pads_.erase(pad);
            return changed;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto pad = pads_.find(e.cbutton.which);
            if (pad == pads_.end()) return false;
            auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
            auto key = keys.Layout().AtButton(button);
            // A button mapped to a key outside the six gives -1 and is ignored.
            int index = key ? IndexOf(*key) : -1;
            if (index < 0) return false;
            return Set(to, pad->second.held, index, ButtonBit(button),
                       e.type == SDL_CONTROLLERBUTTONDOWN);
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto pad = pads_.find(e.caxis.which);
            if (pad == pads_.end()) return false;
            int low, high;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                low = LeftKey, high = RightKey;
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                low = UpKey, high = DownKey;
            } else {
                return false;
            }
            Held& held = pad->second.held;
            int v = e.caxis.value;
            // At 13000 an arrow already held by the stick stays down, but one not held stays up
            // until the lean passes 16000.
            auto lean = [&](int key, bool toward) {
                bool down = (held[key] & Stick) ? toward && std::abs(v) > StickReleased
                                                : toward && std::abs(v) > StickPressed;
                return Set(to, held, key, Stick, down);
            };
            // Both directions are updated on each motion, so a jump from -20000 to 20000 releases
            // the low arrow and presses the high one.
            bool changed = lean(low, v < 0);
            changed |= lean(high, v > 0);
            return changed;
        }
        default:
            return false;
    }
}

}  // namespace host
