// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/KeyLayout.h"

#include "frontends/sdl/KeyMap.h"

namespace host {

namespace {

// A controller as the keyboard: the D-pad the arrows, A the space bar, Start or Back Esc.
struct ButtonKey {
    SDL_GameControllerButton button;
    PcKey key;
};
// Both Start and Back give Esc. A button with no row here sends nothing unless the player's
// remapping gives it a key.
constexpr ButtonKey UsualButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, keys::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, keys::Right},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, keys::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, keys::Down},
    {SDL_CONTROLLER_BUTTON_A, keys::Space},        {SDL_CONTROLLER_BUTTON_START, keys::Esc},
    {SDL_CONTROLLER_BUTTON_BACK, keys::Esc},
};

// Marks a slot the player left alone. It can't clash with a real key, because no PC key has make
// code 0.
constexpr PcKey Nothing{};

}  // namespace

// Pairs are applied in order, so when one position or button is listed twice the later pair wins.
// The positions index the arrays unchecked and must be in range.
KeyLayout::KeyLayout(const Remapping& remapping) {
    for (const auto& [position, key] : remapping.keys) keys_[position] = key;
    for (const auto& [button, key] : remapping.buttons) buttons_[button] = key;
}

std::optional<PcKey> KeyLayout::AtKey(SDL_Scancode position) const {
    if (position < 0 || position >= SDL_NUM_SCANCODES) return std::nullopt;
    // A remapping adds to the usual keys: with A sending Left, the left arrow still sends Left
    // too.
    if (keys_[position] != Nothing) return keys_[position];
    return PcKeyAt(position);
}

std::optional<PcKey> KeyLayout::AtButton(SDL_GameControllerButton button) const {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return std::nullopt;
    if (buttons_[button] != Nothing) return buttons_[button];
    for (const ButtonKey& usual : UsualButtons)
        if (usual.button == button) return usual.key;
    return std::nullopt;
}

}  // namespace host
