// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/KeyEntry.h"

#include <algorithm>

namespace host {

bool KeyEntry::IsDown(PcKey key) const {
    return std::find(down_.begin(), down_.end(), key) != down_.end();
}

void KeyEntry::Enter(MachineView& m, const KeyChange& change, Micros at) {
    switch (change.kind) {
        case KeyChange::Kind::Press:
            // A held key pressed again gets no second entry: press, press, release leaves the list
            // without it.
            if (!IsDown(change.key)) down_.push_back(change.key);
            break;
        case KeyChange::Kind::Release:
            std::erase(down_, change.key);
            break;
        case KeyChange::Kind::ReleaseAll:
            down_.clear();
            break;
    }
    // Reached even when the record stayed the same, as for a release of a key not held, so a
    // caller wanting no duplicates checks IsDown first.
    m.ChangeKey(change, at);
}

}  // namespace host
