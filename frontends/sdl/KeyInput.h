// SPDX-License-Identifier: GPL-2.0-or-later
// The window's keyboard and focus events as presses and releases of the PC keyboard's keys, and
// the host's one way into the PC for them. SDL's own key repeat is ignored: the PC keyboard
// repeats a held key by itself.
#pragma once
#include <SDL_events.h>

#include <optional>
#include <vector>

#include "pc/KeyChange.h"
#include "pc/MachineView.h"
#include "frontends/sdl/KeyLayout.h"

namespace host {

// The host's one way into the PC for keys. Every change (from the keyboard, a controller, or the
// matching after a flood) is kept in the host's own record of the PC keys it holds down, then
// handed to the machine at its stamp. The host decides by its own record, never by reading the
// emulated keyboard.
class KeyEntry {
public:
    // Which PC key each host key and button sends: the usual places unless the player remapped.
    const KeyLayout& Layout() const { return layout_; }
    void UseLayout(const KeyLayout& layout) { layout_ = layout; }

    bool IsDown(PcKey key) const;
    bool CtrlDown() const { return IsDown(keys::LeftCtrl) || IsDown(keys::RightCtrl); }
    bool AltDown() const { return IsDown(keys::LeftAlt) || IsDown(keys::RightAlt); }

    // Machine time `at` is the event's stamp, which the machine has reached.
    void Enter(MachineView& m, const KeyChange& change, Micros at);

    // The host keys held down for the PC: two remapped to one PC key hold it until both are up.
    void HostKeyDown(SDL_Scancode position);
    void HostKeyUp(SDL_Scancode position) { std::erase(hostDown_, position); }
    void NoHostKeys() { hostDown_.clear(); }
    bool OtherHostKeyHolds(PcKey key, SDL_Scancode besides) const;

private:
    std::vector<PcKey> down_;  // a handful at most
    std::vector<SDL_Scancode> hostDown_;
    KeyLayout layout_;
};

enum class KeyOutcome {
    None,              // nothing for the PC
    ForThePc,          // a key change, for the PC
    ToggleFullscreen,  // Alt+Enter: the host's, not the PC's
    Pause,             // Pause alone: the whole PC stops until it is pressed again
    Screenshot,        // F12: the screen as a picture file
    EndReplay,         // Esc during a replay
};

struct KeyMeaning {
    KeyOutcome outcome = KeyOutcome::None;
    KeyChange change;  // when ForThePc
};

// The keys the host keeps for itself; the PC never sees them.
inline constexpr SDL_Scancode ScreenshotKey = SDL_SCANCODE_F12;

// The host's action for a key going down with the host's keys held as they are, if the key is
// one of the host's.
std::optional<KeyOutcome> HostAction(const SDL_KeyboardEvent& press, const KeyEntry& held);

// What a window event means, with the host's keys held as they are. Changes nothing.
KeyMeaning TranslateKeyEvent(const SDL_Event& event, const KeyEntry& held);

// The event seen at machine time `at`, which the machine has reached: a change it means for the
// PC enters by `keys` and happens now; the outcome says what it meant.
KeyOutcome FeedKeyEvent(const SDL_Event& event, KeyEntry& keys, MachineView& m, Micros at);
// After key events were dropped, at machine time `at`: the PC's keys made to match the keys held
// by the window system's own record (`held`, indexed by SDL scancode), so that none stays down
// and a key held through the flood works, as a real keyboard's repeat would send it again.
// Whether any changed.
bool MatchHeldKeys(const Uint8* held, KeyEntry& keys, MachineView& m, Micros at);
// During a replay the PC's keyboard plays the recording: typed keys reach it not at all, and
// only Esc and the host's keys do anything.
KeyOutcome HandleReplayKeyEvent(const SDL_Event& event, const KeyEntry& held);

}  // namespace host
