// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/FramePace.h"

#include <algorithm>

namespace host {

Micros FramePace::NextShow(const Framebuffer& fb) const {
    if (!WholeFrameNext() && fb.Generation() == shownGeneration_) return Forever;
    return shownOnce_ ? lastShow_ + refresh_ : 0;
}

bool FramePace::ShowFits(Micros now, Micros until) {
    if (until == Forever || now + showCost_ + FinalStretch + ShowMargin <= until) return true;
    if (!putOffSince_) putOffSince_ = now;
    // Put off for a refresh at most, and then shown if it can still be done in time.
    return now >= *putOffSince_ + refresh_ && now + showCost_ + FinalStretch <= until;
}

void FramePace::Shown(const Framebuffer& fb, Micros start, Micros end) {
    showCost_ = std::max(end - start, showCost_ - showCost_ / ShowCostMemoryFrames);
    putOffSince_.reset();
    shownOnce_ = true;
    shownGeneration_ = fb.Generation();
    pictureLost_ = false;
    lastShow_ = start;
}

}  // namespace host
