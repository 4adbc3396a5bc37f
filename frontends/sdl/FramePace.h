// SPDX-License-Identifier: GPL-2.0-or-later
// When the window shows the machine's screen: a changed frame at the display's rate, put off for
// a refresh at most while showing it now would make a wait late; a whole frame after the window
// lost its picture.
#pragma once
#include <cstdint>
#include <optional>

#include "pc/Framebuffer.h"
#include "pc/Time.h"

namespace host {

// A wait ends with a plain precise sleep this long; before it, it waits for the window's events.
inline constexpr Micros FinalStretch = 1000;
inline constexpr Micros DefaultRefresh = MicrosPerSecond / 60;
inline constexpr int ShowCostMemoryFrames = 16;  // frames over which a costly one is forgotten
// Room left for the window system being slow to take a frame (a busy machine) before a deadline.
inline constexpr Micros ShowMargin = 4 * MicrosPerMilli;

class FramePace {
public:
    void SetRefresh(Micros interval) { refresh_ = interval; }
    Micros Refresh() const { return refresh_; }
    // The window's picture was lost (exposed, resized, restored): the next frame is whole.
    void PictureLost() { pictureLost_ = true; }
    bool WholeFrameNext() const { return pictureLost_ || !shownOnce_; }

    // The real time the screen is next due to be shown (Forever: nothing changed).
    Micros NextShow(const Framebuffer& fb) const;
    // Whether a frame can be shown at `now` without making the wait until `until` late.
    bool ShowFits(Micros now, Micros until);
    // A frame of `fb` was shown from `start` to `end`.
    void Shown(const Framebuffer& fb, Micros start, Micros end);

private:
    Micros refresh_ = DefaultRefresh;
    Micros lastShow_ = 0;
    Micros showCost_ = 0;                // what showing a frame took lately
    std::optional<Micros> putOffSince_;  // a due frame waits for a wait to end
    std::uint64_t shownGeneration_ = 0;
    bool shownOnce_ = false;
    bool pictureLost_ = false;
};

}  // namespace host
