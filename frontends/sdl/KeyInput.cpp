// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/KeyInput.h"

#include <algorithm>
#include <vector>

namespace host {

bool KeyEntry::IsDown(PcKey key) const {
    return std::find(down_.begin(), down_.end(), key) != down_.end();
}

void KeyEntry::Enter(MachineView& m, const KeyChange& change, Micros at) {
    switch (change.kind) {
        case KeyChange::Kind::Press:
            if (!IsDown(change.key)) down_.push_back(change.key);
            break;
        case KeyChange::Kind::Release:
            std::erase(down_, change.key);
            break;
        case KeyChange::Kind::ReleaseAll:
            down_.clear();
            break;
    }
    m.ChangeKey(change, at);
}

void KeyEntry::HostKeyDown(SDL_Scancode position) {
    if (std::find(hostDown_.begin(), hostDown_.end(), position) == hostDown_.end())
        hostDown_.push_back(position);
}

bool KeyEntry::OtherHostKeyHolds(PcKey key, SDL_Scancode besides) const {
    return std::any_of(hostDown_.begin(), hostDown_.end(), [&](SDL_Scancode position) {
        return position != besides && layout_.AtKey(position) == key;
    });
}

namespace {

KeyMeaning ForThePc(KeyChange::Kind kind, PcKey key = {}) {
    return {KeyOutcome::ForThePc, {kind, key}};
}

KeyMeaning Press(const SDL_KeyboardEvent& e, const KeyEntry& held) {
    if (e.repeat) return {};
    if (auto action = HostAction(e, held)) return {*action, {}};
    SDL_Scancode position = e.keysym.scancode;
    // With Ctrl held the keyboard sends the Break key's code.
    if (position == SDL_SCANCODE_PAUSE) return ForThePc(KeyChange::Kind::Press, keys::Break);
    auto key = held.Layout().AtKey(position);
    // Already held by another host key sending it: one PC key goes down once.
    if (!key || (held.IsDown(*key) && held.OtherHostKeyHolds(*key, position))) return {};
    return ForThePc(KeyChange::Kind::Press, *key);
}

KeyMeaning Release(const SDL_KeyboardEvent& e, const KeyEntry& held) {
    if (e.keysym.scancode == ScreenshotKey) return {};
    auto key = e.keysym.scancode == SDL_SCANCODE_PAUSE ? keys::Break
                                                       : held.Layout().AtKey(e.keysym.scancode);
    if (!key || !held.IsDown(*key) || held.OtherHostKeyHolds(*key, e.keysym.scancode)) return {};
    return ForThePc(KeyChange::Kind::Release, *key);
}

}  // namespace

std::optional<KeyOutcome> HostAction(const SDL_KeyboardEvent& e, const KeyEntry& held) {
    SDL_Scancode position = e.keysym.scancode;
    if (position == SDL_SCANCODE_RETURN && (held.AltDown() || (e.keysym.mod & KMOD_ALT)))
        return KeyOutcome::ToggleFullscreen;
    // Pause alone is the host's; with Ctrl it is the PC's Break.
    if (position == SDL_SCANCODE_PAUSE && !held.CtrlDown()) return KeyOutcome::Pause;
    if (position == ScreenshotKey) return KeyOutcome::Screenshot;
    return std::nullopt;
}

KeyOutcome HandleReplayKeyEvent(const SDL_Event& event, const KeyEntry& held) {
    if (event.type != SDL_KEYDOWN || event.key.repeat) return KeyOutcome::None;
    if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) return KeyOutcome::EndReplay;
    return HostAction(event.key, held).value_or(KeyOutcome::None);
}

KeyMeaning TranslateKeyEvent(const SDL_Event& event, const KeyEntry& held) {
    switch (event.type) {
        case SDL_KEYDOWN:
            return Press(event.key, held);
        case SDL_KEYUP:
            return Release(event.key, held);
        case SDL_WINDOWEVENT:
            // Keys let go of while another window has the focus would stay down for ever.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                return ForThePc(KeyChange::Kind::ReleaseAll);
            return {};
        default:
            return {};
    }
}

KeyOutcome FeedKeyEvent(const SDL_Event& event, KeyEntry& keys, MachineView& m, Micros at) {
    KeyMeaning meaning = TranslateKeyEvent(event, keys);
    if (event.type == SDL_KEYUP) keys.HostKeyUp(event.key.keysym.scancode);
    if (meaning.outcome == KeyOutcome::ForThePc) {
        if (meaning.change.kind == KeyChange::Kind::ReleaseAll) keys.NoHostKeys();
        keys.Enter(m, meaning.change, at);
    }
    if (event.type == SDL_KEYDOWN && !event.key.repeat)
        if (auto key = keys.Layout().AtKey(event.key.keysym.scancode); key && keys.IsDown(*key))
            keys.HostKeyDown(event.key.keysym.scancode);
    return meaning.outcome;
}

bool MatchHeldKeys(const Uint8* held, KeyEntry& keys, MachineView& m, Micros at) {
    auto keyAt = [&](int position) {
        return position == SDL_SCANCODE_PAUSE
                   ? std::optional<PcKey>(keys::Break)
                   : keys.Layout().AtKey(static_cast<SDL_Scancode>(position));
    };
    // A PC key is wanted down while any host key sending it is held (remapped keys can share
    // one). Break is a key of its own only with Ctrl: never pressed here.
    std::vector<PcKey> wanted;
    keys.NoHostKeys();
    for (int position = 0; position < SDL_NUM_SCANCODES; ++position)
        if (auto key = keyAt(position); key && held[position] && *key != keys::Break) {
            wanted.push_back(*key);
            keys.HostKeyDown(static_cast<SDL_Scancode>(position));
        }
    bool changed = false;
    // Releases first, as a keyboard whose keys were let go of and then pressed would send them.
    for (bool down : {false, true})
        for (int position = 0; position < SDL_NUM_SCANCODES; ++position) {
            auto key = keyAt(position);
            if (!key || (std::find(wanted.begin(), wanted.end(), *key) != wanted.end()) != down ||
                keys.IsDown(*key) == down)
                continue;
            keys.Enter(m, down ? KeyChange::Press(*key) : KeyChange::Release(*key), at);
            changed = true;
        }
    return changed;
}

}  // namespace host
