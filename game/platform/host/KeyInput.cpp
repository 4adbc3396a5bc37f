// SPDX-License-Identifier: GPL-2.0-or-later
#include "KeyInput.h"

#include "KeyMap.h"

namespace host {

namespace {

bool CtrlDown(const Keyboard& k) { return k.IsDown(keys::LeftCtrl) || k.IsDown(keys::RightCtrl); }
bool AltDown(const Keyboard& k) { return k.IsDown(keys::LeftAlt) || k.IsDown(keys::RightAlt); }

KeyOutcome Press(const SDL_KeyboardEvent& e, Keyboard& keyboard) {
    if (e.repeat) return KeyOutcome::None;
    // Host keys are picked out before the PC keyboard sees them, so the Enter of Alt+Enter is
    // never pressed there.
    if (auto action = HostAction(e, keyboard)) return *action;
    SDL_Scancode position = e.keysym.scancode;
    // HostAction has already claimed Pause without Ctrl, so a Pause that gets this far came with
    // Ctrl.
    if (position == SDL_SCANCODE_PAUSE) {
        // With Ctrl held the keyboard sends the Break key's code.
        keyboard.Press(keys::Break);
        return KeyOutcome::Delivered;
    }
    auto key = PcKeyAt(position);
    if (!key) return KeyOutcome::None;
    keyboard.Press(*key);
    return KeyOutcome::Delivered;
}

KeyOutcome Release(const SDL_KeyboardEvent& e, Keyboard& keyboard) {
    if (e.keysym.scancode == ScreenshotKey) return KeyOutcome::None;
    // Ctrl may be let go before Pause, so the release counts as Break's whether or not Ctrl is
    // still down.
    auto key = e.keysym.scancode == SDL_SCANCODE_PAUSE ? keys::Break : PcKeyAt(e.keysym.scancode);
    // A release counts only for a key that is down here. The Enter of Alt+Enter went to the host,
    // so its release is dropped.
    if (!key || !keyboard.IsDown(*key)) return KeyOutcome::None;
    keyboard.Release(*key);
    return KeyOutcome::Delivered;
}

}  // namespace

// An empty result means that the key is not the host's: Press then passes it on to the PC, and a
// replay ignores it.
std::optional<KeyOutcome> HostAction(const SDL_KeyboardEvent& e, const Keyboard& keyboard) {
    SDL_Scancode position = e.keysym.scancode;
    // Alt counts from either source. HandleReplayKeyEvent presses nothing on the keyboard, so
    // there SDL's modifier state has to show the player's Alt.
    if (position == SDL_SCANCODE_RETURN && (AltDown(keyboard) || (e.keysym.mod & KMOD_ALT)))
        return KeyOutcome::ToggleFullscreen;
    // Pause alone is the host's; with Ctrl it is the PC's Break.
    if (position == SDL_SCANCODE_PAUSE && !CtrlDown(keyboard)) return KeyOutcome::Pause;
    if (position == ScreenshotKey) return KeyOutcome::Screenshot;
    return std::nullopt;
}

// The keyboard is only read here, so the player's keys cannot mix with the replayed ones.
KeyOutcome HandleReplayKeyEvent(const SDL_Event& event, const Keyboard& keyboard) {
    if (event.type != SDL_KEYDOWN || event.key.repeat) return KeyOutcome::None;
    if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) return KeyOutcome::EndReplay;
    return HostAction(event.key, keyboard).value_or(KeyOutcome::None);
}

KeyOutcome HandleKeyEvent(const SDL_Event& event, Keyboard& keyboard) {
    switch (event.type) {
        case SDL_KEYDOWN:
            return Press(event.key, keyboard);
        case SDL_KEYUP:
            return Release(event.key, keyboard);
        case SDL_WINDOWEVENT:
            // Keys let go of while another window has the focus would stay down for ever.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                keyboard.ReleaseAll();
                return KeyOutcome::Delivered;
            }
            return KeyOutcome::None;
        default:
            return KeyOutcome::None;
    }
}

}  // namespace host
