// SPDX-License-Identifier: GPL-2.0-or-later
#include "snapshot/SessionScript.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// How long a tap without a HOLD lasts: "tap A 100" presses at 100 ms and lets go at 160 ms.
constexpr Micros DefaultHold = 60 * MicrosPerMilli;

// Names match exactly, capitals included. A new key needs an entry here and a place in the
// header's list.
const std::map<std::string, PcKey> KeyNames = {
    {"Esc", keys::Esc},
    {"Space", keys::Space},
    {"Enter", keys::Enter},
    {"Left", keys::Left},
    {"Right", keys::Right},
    {"Up", keys::Up},
    {"Down", keys::Down},
    {"Keypad4", keys::Keypad4},
    {"Keypad6", keys::Keypad6},
    {"LeftShift", keys::LeftShift},
    {"Backslash", keys::Backslash},
    {"A", keys::A},
    {"Z", keys::Z},
};

// Fractions count to the microsecond: "2.5" gives 2500. A missing, unreadable or negative number
// returns false and leaves out as it was.
bool Millis(std::istringstream& in, Micros& out) {
    double ms;
    if (!(in >> ms) || ms < 0) return false;
    out = static_cast<Micros>(ms * MicrosPerMilli);
    return true;
}

// With no word left the name stays empty and is not in the table, so a missing key fails like an
// unknown one.
bool Key(std::istringstream& in, PcKey& out) {
    std::string name;
    in >> name;
    auto it = KeyNames.find(name);
    if (it == KeyNames.end()) return false;
    out = it->second;
    return true;
}

bool TimeOfDay(std::istringstream& in, Micros& out) {
    std::string text;
    unsigned h = 0, m = 0, s = 0;
    if (!(in >> text) || std::sscanf(text.c_str(), "%u:%u:%u", &h, &m, &s) != 3 || h > 23 ||
        m > 59 || s > 59)
        return false;
    // The ull widens the sum: 12:00:00 is 43,200 s, or 43,200,000,000 microseconds, more than 32
    // bits hold.
    out = ((h * 60ull + m) * 60 + s) * MicrosPerSecond;
    return true;
}

}  // namespace

// Without an end command the later of the last frame and the last autoplay end counts: a frame at
// 3000 and a span up to 5000 give 5000 ms. Key times do not extend the session.
Micros SessionScript::End() const {
    if (end) return *end;
    Micros last = 0;
    for (const ScriptedFrame& f : frames) last = std::max(last, f.at);
    for (const AutoplaySpan& a : autoplay) last = std::max(last, a.to);
    return last;
}

std::optional<SessionScript> ReadScript(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    SessionScript script;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        // Without a '#', find gives npos and the whole line stays.
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::string command;
        // Blank and comment lines are skipped but still counted, so the number in an error is the
        // file's own.
        if (!(in >> command)) continue;
        // Stays false for a command that no branch knows, which leads to the error below.
        bool ok = false;
        PcKey key;
        Micros at = 0, hold = DefaultHold, end = 0;
        std::string name;
        if (command == "clock") {
            ok = TimeOfDay(in, script.timeOfDay);
        } else if (command == "press" || command == "release") {
            ok = Key(in, key) && Millis(in, at);
            if (ok) script.keys.push_back({key, at, command == "press"});
        } else if (command == "tap") {
            ok = Key(in, key) && Millis(in, at);
            // Skipping the spaces first lets eof tell whether a HOLD follows; if one does, it must
            // be readable.
            if (ok && !(in >> std::ws).eof()) ok = Millis(in, hold);
            if (ok) {
                script.keys.push_back({key, at, true});
                script.keys.push_back({key, at + hold, false});
            }
        } else if (command == "frame") {
            ok = Millis(in, at) && (in >> name);
            if (ok) script.frames.push_back({at, name});
        } else if (command == "autoplay") {
            Micros to = 0;
            // An empty or backward span is refused.
            ok = Millis(in, at) && Millis(in, to) && to > at;
            if (ok) script.autoplay.push_back({at, to});
        } else if (command == "sound") {
            ok = static_cast<bool>(in >> script.soundFile);
        } else if (command == "record") {
            ok = static_cast<bool>(in >> script.recordingFile);
        } else if (command == "speaker") {
            ok = true;
            script.soundCard = false;
        } else if (command == "end") {
            ok = Millis(in, end);
            if (ok) script.end = end;
        }
        // A word left over refuses the line too, so file names cannot contain spaces.
        std::string rest;
        if (!ok || (in >> rest)) {
            error = path + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
            return std::nullopt;
        }
    }
    // The session only runs forward, so the frames must come in time order; those at the same time
    // keep the script's order.
    std::stable_sort(script.frames.begin(), script.frames.end(),
                     [](const ScriptedFrame& a, const ScriptedFrame& b) { return a.at < b.at; });
    return script;
}
