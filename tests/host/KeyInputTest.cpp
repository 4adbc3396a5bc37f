// SPDX-License-Identifier: GPL-2.0-or-later
// The player's physical keys as the PC keyboard's bytes at port 0x60 and the BIOS's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/sdl/KeyInput.h"
#include "frontends/sim/Simulation.h"

using host::KeyOutcome;

namespace {

// Feeds hand-made SDL key and focus events, at chosen times, through the host's key handling into
// a simulated PC. What comes out is checked as the outcome returned for the event, the bytes
// recorded from the PC's keyboard, and the BIOS's keys or the key state. A test builds its own
// PcKeyboard, passes events in rising time order, and lets the PC settle before it compares bytes.
constexpr Micros Ms = MicrosPerMilli;

// A PC (not running a program) fed with SDL events at given times, as the host feeds it.
struct PcKeyboard {
    // Must stay declared before `pc`: members are initialised in this order, and the reference is
    // taken from it.
    Simulation sim;
    Machine& pc = sim.Pc();
    // Carried from one event to the next, and handed to MatchHeldKeys as well as FeedKeyEvent, so
    // both work from the same record.
    host::KeyEntry keys;
    std::vector<std::uint8_t> bytes;

    PcKeyboard() {
        // The callback holds `this`, so a PcKeyboard must stay where it was built: a copy's bytes
        // would not be its own.
        pc.WatchKeyBytes([this](Micros, std::uint8_t b) { bytes.push_back(b); });
    }
    KeyOutcome At(Micros t, const SDL_Event& e) {
        // The PC catches up first, so that repeats due by `t` come before the event's own bytes.
        pc.AdvanceTo(t);
        return host::FeedKeyEvent(e, keys, pc, t);
    }
    // Long enough for the last bytes to arrive, yet far below the 500 ms repeat delay, so a key
    // still held adds no repeats.
    void Settle() { pc.AdvanceTo(pc.Now() + 10 * Ms); }
};

// `mod` is not worked out from earlier presses: a test of a host combination must pass the
// modifier here as well as press its key.
SDL_Event Key(SDL_Scancode position, bool down, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = position;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event FocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

struct TapCase {
    const char* name;
    SDL_Scancode position;
    // A release is the press code with 0x80 added, after the same 0xE0 prefix if there is one:
    // 0x4D gives 0xCD.
    std::vector<std::uint8_t> bytes;  // press, then release
};

// GoogleTest finds this by argument type, so it must share TapCase's namespace; failures then show
// the name.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class KeyTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(KeyTap, SendsSetOneMakeThenBreakCodes) {
    const TapCase& c = GetParam();
    PcKeyboard pc;
    EXPECT_EQ(pc.At(0, Key(c.position, true)), KeyOutcome::ForThePc);
    EXPECT_EQ(pc.At(50 * Ms, Key(c.position, false)), KeyOutcome::ForThePc);
    pc.Settle();
    EXPECT_EQ(pc.bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, KeyTap,
    ::testing::Values(TapCase{"CursorRight", SDL_SCANCODE_RIGHT, {0xE0, 0x4D, 0xE0, 0xCD}},
                      TapCase{"CursorLeft", SDL_SCANCODE_LEFT, {0xE0, 0x4B, 0xE0, 0xCB}},
                      TapCase{"Keypad6", SDL_SCANCODE_KP_6, {0x4D, 0xCD}},
                      TapCase{"Keypad4", SDL_SCANCODE_KP_4, {0x4B, 0xCB}},
                      TapCase{"Space", SDL_SCANCODE_SPACE, {0x39, 0xB9}},
                      TapCase{"Esc", SDL_SCANCODE_ESCAPE, {0x01, 0x81}},
                      TapCase{"A", SDL_SCANCODE_A, {0x1E, 0x9E}},
                      TapCase{"IsoBesideEnter", SDL_SCANCODE_NONUSHASH, {0x2B, 0xAB}},
                      TapCase{"KeypadEnter", SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C, 0xE0, 0x9C}},
                      TapCase{"RightCtrl", SDL_SCANCODE_RCTRL, {0xE0, 0x1D, 0xE0, 0x9D}},
                      TapCase{"F11", SDL_SCANCODE_F11, {0x57, 0xD7}},
                      TapCase{"Delete", SDL_SCANCODE_DELETE, {0xE0, 0x53, 0xE0, 0xD3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyRepeat, HeldKeyRepeatsAtThePcsRateNotTheWindowSystems) {
    PcKeyboard pc;
    pc.At(0, Key(SDL_SCANCODE_SPACE, true));
    // The window system repeats every 25 ms from 200 ms on; the PC keyboard waits 500 ms and
    // then repeats 30 times a second.
    for (Micros t = 200 * Ms; t < 1000 * Ms; t += 25 * Ms)
        EXPECT_EQ(pc.At(t, Key(SDL_SCANCODE_SPACE, true, true)), KeyOutcome::None);
    // The PC is advanced to 1000 ms before this release is fed, so the sixteenth repeat (500 ms
    // plus 15 thirtieths of a second) still counts.
    pc.At(1000 * Ms, Key(SDL_SCANCODE_SPACE, false));
    pc.Settle();
    std::vector<std::uint8_t> expected(1 + 16, 0x39);  // repeats at 500, 533, ... 1000 ms
    expected.push_back(0xB9);
    EXPECT_EQ(pc.bytes, expected);
}

// No event here carries a modifier flag, so the bar can come only from the Shift key the PC itself
// holds down.
TEST(KeyCharacters, BarIsShiftBackslashAndArrowsHaveNone) {
    PcKeyboard pc;
    pc.At(0, Key(SDL_SCANCODE_LSHIFT, true));
    pc.At(10 * Ms, Key(SDL_SCANCODE_BACKSLASH, true));
    pc.At(20 * Ms, Key(SDL_SCANCODE_BACKSLASH, false));
    pc.At(30 * Ms, Key(SDL_SCANCODE_LSHIFT, false));
    pc.At(40 * Ms, Key(SDL_SCANCODE_BACKSLASH, true));
    pc.At(50 * Ms, Key(SDL_SCANCODE_BACKSLASH, false));
    pc.At(60 * Ms, Key(SDL_SCANCODE_RIGHT, true));
    pc.Settle();
    std::vector<std::pair<int, int>> typed;
    while (auto k = pc.pc.Bios().Take()) typed.emplace_back(k->character, k->scan);
    EXPECT_EQ(typed, (std::vector<std::pair<int, int>>{{'|', 0x2B}, {'\\', 0x2B}, {0, 0x4D}}));
}

TEST(KeyCombinations, CtrlPauseIsCtrlBreakAndPauseAloneIsTheHosts) {
    PcKeyboard pc;
    EXPECT_EQ(pc.At(0, Key(SDL_SCANCODE_PAUSE, true)), KeyOutcome::Pause);
    EXPECT_EQ(pc.At(10 * Ms, Key(SDL_SCANCODE_PAUSE, false)), KeyOutcome::None);
    pc.At(20 * Ms, Key(SDL_SCANCODE_LCTRL, true));
    pc.At(30 * Ms, Key(SDL_SCANCODE_PAUSE, true, false, KMOD_LCTRL));
    pc.At(40 * Ms, Key(SDL_SCANCODE_PAUSE, false, false, KMOD_LCTRL));
    pc.At(50 * Ms, Key(SDL_SCANCODE_LCTRL, false));
    pc.Settle();
    // Starts with Ctrl's 0x1D: the earlier Pause alone sent nothing.
    EXPECT_EQ(pc.bytes, (std::vector<std::uint8_t>{0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}));
    EXPECT_TRUE(pc.pc.Bios().TakeBreak());
}

TEST(KeyCombinations, AltEnterIsTheHostsAndNeverReachesThePc) {
    PcKeyboard pc;
    pc.At(0, Key(SDL_SCANCODE_LALT, true));
    EXPECT_EQ(pc.At(10 * Ms, Key(SDL_SCANCODE_RETURN, true, false, KMOD_LALT)),
              KeyOutcome::ToggleFullscreen);
    EXPECT_EQ(pc.At(20 * Ms, Key(SDL_SCANCODE_RETURN, false, false, KMOD_LALT)), KeyOutcome::None);
    pc.At(30 * Ms, Key(SDL_SCANCODE_LALT, false));
    pc.At(40 * Ms, Key(SDL_SCANCODE_RETURN, true));
    pc.Settle();
    // The final 0x1C is the plain Enter at 40 ms, which shows that withholding Enter under Alt
    // does not outlast that press.
    EXPECT_EQ(pc.bytes, (std::vector<std::uint8_t>{0x38, 0xB8, 0x1C}));
}

TEST(KeyCombinations, TheScreenshotKeyNeverReachesThePc) {
    PcKeyboard pc;
    EXPECT_EQ(pc.At(0, Key(SDL_SCANCODE_F12, true)), KeyOutcome::Screenshot);
    EXPECT_EQ(pc.At(10 * Ms, Key(SDL_SCANCODE_F12, false)), KeyOutcome::None);
    pc.Settle();
    EXPECT_TRUE(pc.bytes.empty());
}

TEST(KeyFocus, LosingTheFocusReleasesEveryHeldKey) {
    PcKeyboard pc;
    pc.At(0, Key(SDL_SCANCODE_RIGHT, true));
    pc.At(10 * Ms, Key(SDL_SCANCODE_SPACE, true));
    EXPECT_EQ(pc.At(20 * Ms, FocusLost()), KeyOutcome::ForThePc);
    // The releases that the other window got come to nothing.
    EXPECT_EQ(pc.At(30 * Ms, Key(SDL_SCANCODE_RIGHT, false)), KeyOutcome::None);
    // Well past the repeat delay: a key left held would have added repeats to the bytes compared
    // below.
    pc.pc.AdvanceTo(2000 * Ms);
    EXPECT_FALSE(pc.pc.Keys().IsDown(keys::Right));
    EXPECT_FALSE(pc.pc.Keys().IsDown(keys::Space));
    // Space is released before Right although it was pressed later, so the order of presses does
    // not decide the order of releases.
    EXPECT_EQ(pc.bytes, (std::vector<std::uint8_t>{0xE0, 0x4D, 0x39, 0xB9, 0xE0, 0xCD}));
    EXPECT_EQ(pc.pc.Keys().DataPort(), 0xCD);
}

}  // namespace

namespace {

// Key events dropped in a flood: the PC's keys made to match what the window system says is held.
TEST(DroppedKeyEvents, KeysLetGoOfAreReleasedAndKeysHeldThroughArePressed) {
    PcKeyboard pc;
    pc.At(0, Key(SDL_SCANCODE_LEFT, true));
    pc.At(0, Key(SDL_SCANCODE_SPACE, true));
    pc.Settle();
    // Drops the two presses, leaving only what MatchHeldKeys sends.
    pc.bytes.clear();
    // The release of Left and the press of Right were among the events dropped.
    std::vector<Uint8> held(SDL_NUM_SCANCODES, 0);
    // Indexed by scancode. Space is held on both sides and so must send nothing; Left, still zero,
    // must be released.
    held[SDL_SCANCODE_SPACE] = 1;
    held[SDL_SCANCODE_RIGHT] = 1;
    EXPECT_TRUE(host::MatchHeldKeys(held.data(), pc.keys, pc.pc, pc.pc.Now()));
    pc.Settle();
    EXPECT_EQ(pc.bytes, (std::vector<std::uint8_t>{0xE0, 0xCB, 0xE0, 0x4D}));
    EXPECT_TRUE(pc.pc.Keys().IsDown(keys::Space));
    // The result tells whether anything had to change, so a second call with the same keys gives
    // false.
    EXPECT_FALSE(host::MatchHeldKeys(held.data(), pc.keys, pc.pc, pc.pc.Now()))
        << "already matching";
}

}  // namespace
