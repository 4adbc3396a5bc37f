// SPDX-License-Identifier: GPL-2.0-or-later
// A scripted session for the snapshot tool, one command a line, times in milliseconds of
// machine time from the program's start ('#' starts a comment):
//
//   clock 12:00:00          time of day on the PC's clock at the start (seeds the random numbers)
//   press KEY T             key goes down at T
//   release KEY T           key comes up at T
//   tap KEY T [HOLD]        down at T, up HOLD ms later (60 unless given)
//   frame T FILE            the screen at T as a PNG file
//   sound FILE              the whole session's sound as a WAV file
//   record FILE             the whole session as a recording (see Recording.h)
//   speaker                 the PC has no FM card: every tone from the speaker
//   autoplay T0 T1          from T0 to T1 the autopilot plays (see Autopilot.h)
//   end T                   the session runs until T (else until its last frame)
//
// Keys: Esc, Space, Enter, Left, Right, Up, Down, Keypad4, Keypad6, LeftShift, Backslash, A, Z.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "pc/Time.h"
#include "pc/PcKeys.h"

struct ScriptedKey {
    PcKey key;
    Micros at;
    bool down;
};

struct ScriptedFrame {
    Micros at;
    std::string file;
};

struct AutoplaySpan {
    Micros from, to;
};

struct SessionScript {
    Micros timeOfDay = 12 * 3600 * 1000000ull;
    std::vector<ScriptedKey> keys;
    std::vector<ScriptedFrame> frames;
    std::vector<AutoplaySpan> autoplay;
    std::string soundFile;
    std::string recordingFile;
    bool soundCard = true;
    std::optional<Micros> end;

    Micros End() const;
};

// The script, or nothing with the reason (file and line) in `error`.
std::optional<SessionScript> ReadScript(const std::string& path, std::string& error);
