// SPDX-License-Identifier: GPL-2.0-or-later
// The player's own keys and buttons, from the config file's lines to the PC keyboard's bytes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "frontends/sdl/CommandLine.h"
#include "frontends/sdl/KeyInput.h"
#include "frontends/sim/Simulation.h"

namespace {

constexpr Micros Ms = MicrosPerMilli;
using Bytes = std::vector<std::uint8_t>;

// Zero-initialising the event leaves every field not set here at 0, keysym.sym included, so the
// tests identify a key by its scancode, its position, and not by the character it types.
SDL_Event Key(SDL_Scancode position, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = position;
    return e;
}

// Both checks are EXPECT because a fatal ASSERT cannot be used in a function that returns a value;
// after a failure the settings still go back to the caller. Passing the skipped list matters: an
// unknown setting lets ParseConfig return true, so a misspelt line in a test's config would show
// up only there.
host::HostSettings Read(std::string_view config) {
    host::HostSettings settings;
    std::string error;
    std::vector<std::string> skipped;
    EXPECT_TRUE(host::ParseConfig(config, settings, error, &skipped)) << config << ": " << error;
    EXPECT_TRUE(skipped.empty()) << config << ": " << (skipped.empty() ? "" : skipped.front());
    return settings;
}

// Rows: the config file, a host key tapped, and the PC keyboard's bytes for it (make, break).
struct TapCase {
    const char* name;
    std::string_view config;
    SDL_Scancode tapped;
    Bytes bytes;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as TapCase; a failure then shows the row's name instead of a raw dump.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class RemappedKey : public ::testing::TestWithParam<TapCase> {};

TEST_P(RemappedKey, SendsThePcKeysScanCodes) {
    const TapCase& c = GetParam();
    Simulation sim;
    Machine& pc = sim.Pc();
    Bytes bytes;
    pc.WatchKeyBytes([&](Micros, std::uint8_t b) { bytes.push_back(b); });
    host::KeyEntry keys;
    keys.UseLayout(host::KeyLayout(Read(c.config).remapping));
    // One press, then one release, both collected in the same vector, so a row's bytes are the
    // make code followed directly by the break code.
    for (bool down : {true, false}) {
        pc.AdvanceTo(pc.Now() + 50 * Ms);
        host::FeedKeyEvent(Key(c.tapped, down), keys, pc, pc.Now());
    }
    // The bytes are gathered as simulated time runs. The press gets its time from the next pass's
    // 50 ms, but the release has no next pass and needs this step.
    pc.AdvanceTo(pc.Now() + 10 * Ms);
    EXPECT_EQ(bytes, c.bytes);
}

// A break code is the make code with the top bit set: 0x4B becomes 0xCB, and 0x39 becomes 0xB9.
// The arrow keys carry the prefix 0xE0 before both. In the space row the key gives only the left
// arrow's bytes, with no 0x39 from its usual place.
INSTANTIATE_TEST_SUITE_P(
    ConfigLines, RemappedKey,
    ::testing::Values(
        TapCase{
            "AIsTheLeftArrow", "key.left = a, Left\n", SDL_SCANCODE_A, {0xE0, 0x4B, 0xE0, 0xCB}},
        TapCase{"LeftStaysTheLeftArrow",
                "key.left = a, Left\n",
                SDL_SCANCODE_LEFT,
                {0xE0, 0x4B, 0xE0, 0xCB}},
        TapCase{"DIsTheRightArrow", "key.right=d\n", SDL_SCANCODE_D, {0xE0, 0x4D, 0xE0, 0xCD}},
        TapCase{
            "ReturnFires", "key.fire = Return # the big key\n", SDL_SCANCODE_RETURN, {0x39, 0xB9}},
        TapCase{"LeftCtrlFires", "key.fire = Left Ctrl\n", SDL_SCANCODE_LCTRL, {0x39, 0xB9}},
        TapCase{"QQuits", "key.quit = Q\n", SDL_SCANCODE_Q, {0x01, 0x81}},
        TapCase{"KeypadFiveFires", "key.fire = Keypad 5\n", SDL_SCANCODE_KP_5, {0x39, 0xB9}},
        TapCase{"AKeyNotNamedKeepsItsPlace", "key.left = a\n", SDL_SCANCODE_S, {0x1F, 0x9F}},
        TapCase{"TheKeyMovedAwaySendsTheOtherOnly",
                "key.left = space\nkey.fire = z\n",
                SDL_SCANCODE_SPACE,
                {0xE0, 0x4B, 0xE0, 0xCB}},
        TapCase{"TheLaterLineWins", "key.left = x\nkey.quit = x\n", SDL_SCANCODE_X, {0x01, 0x81}},
        TapCase{"NoRemappingAtAll", "", SDL_SCANCODE_A, {0x1E, 0x9E}}));

// Two host keys for one PC key: it goes up when the last of them does, as a key held on a real
// keyboard would stay down.
TEST(Remapping, TwoKeysForOnePcKeyHoldItUntilBothAreUp) {
    Simulation sim;
    Machine& pc = sim.Pc();
    Bytes bytes;
    pc.WatchKeyBytes([&](Micros, std::uint8_t b) { bytes.push_back(b); });
    host::KeyEntry keys;
    keys.UseLayout(host::KeyLayout(Read("key.left = a, Left\n").remapping));
    // Feeds one host key event and returns only the bytes that arrived since the previous call.
    auto at = [&](SDL_Scancode position, bool down) {
        pc.AdvanceTo(pc.Now() + 50 * Ms);
        host::FeedKeyEvent(Key(position, down), keys, pc, pc.Now());
        pc.AdvanceTo(pc.Now() + 10 * Ms);
        // The exchange empties the vector for the next step; without it each expectation would
        // also have to list all earlier bytes.
        return std::exchange(bytes, {});
    };
    EXPECT_EQ(at(SDL_SCANCODE_A, true), (Bytes{0xE0, 0x4B}));
    EXPECT_EQ(at(SDL_SCANCODE_LEFT, true), Bytes{}) << "already down";
    EXPECT_EQ(at(SDL_SCANCODE_A, false), Bytes{}) << "Left still holds it";
    // IsDown is asked about the PC key, not the host key, so it stays true while either host key
    // holds it.
    EXPECT_TRUE(keys.IsDown(keys::Left));
    EXPECT_EQ(at(SDL_SCANCODE_LEFT, false), (Bytes{0xE0, 0xCB}));
    EXPECT_FALSE(keys.IsDown(keys::Left));
    // And after a flood of lost events, the window system's record holds A alone: A holds it.
    EXPECT_EQ(at(SDL_SCANCODE_A, true), (Bytes{0xE0, 0x4B}));
    std::array<Uint8, SDL_NUM_SCANCODES> held{};
    // Both host keys are marked as held, though only A's press was fed since the last release. The
    // array is indexed by scancode, like the one from SDL_GetKeyboardState.
    held[SDL_SCANCODE_A] = held[SDL_SCANCODE_LEFT] = 1;
    EXPECT_FALSE(host::MatchHeldKeys(held.data(), keys, pc, pc.Now()));
    // Bytes sent by MatchHeldKeys would also land in this result, since nothing has emptied the
    // vector since; the empty list therefore covers that call as well as Left's release.
    EXPECT_EQ(at(SDL_SCANCODE_LEFT, false), Bytes{}) << "A still holds it";
    EXPECT_EQ(at(SDL_SCANCODE_A, false), (Bytes{0xE0, 0xCB}));
}

// Rows: a config line, and what the one line about it says.
struct Refused {
    // The message is compared whole, so a change to its wording, or to the line number in it, must
    // be made here too.
    std::string_view config, says;
};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.config; }

class RemappingRefuses : public ::testing::TestWithParam<Refused> {};

// Unlike an unknown setting, a bad name under a known one makes ParseConfig return false.
TEST_P(RemappingRefuses, NamingTheBadName) {
    host::HostSettings settings;
    std::string error;
    EXPECT_FALSE(host::ParseConfig(GetParam().config, settings, error));
    EXPECT_EQ(error, GetParam().says);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // Nothing may be kept from a refused line: in "key.left = a, Lft" the good name a comes first,
    // yet it must not be left behind in the key list.
    EXPECT_TRUE(settings.remapping.keys.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ConfigLines, RemappingRefuses,
    ::testing::Values(
        Refused{"key.left = a, Lft\n",
                "line 1: key.left: no key 'Lft' (keys as SDL names them: a, Left, Space, "
                "Keypad 4, Left Ctrl ...)"},
        Refused{"scale = 2\npad.fire = a, z\n",
                "line 2: pad.fire: no controller button 'z' (a, b, x, y, back, start, "
                "leftshoulder, rightshoulder, dpleft ...)"},
        Refused{"key.fire = F12\n", "line 1: key.fire: 'F12' is the host's key for the screenshot"},
        Refused{"key.quit = Pause\n", "line 1: key.quit: 'Pause' is the host's key for the pause"},
        Refused{"key.right =\n", "line 1: key.right takes one or more names separated by commas"},
        Refused{"key.right = , ,\n",
                "line 1: key.right takes one or more names separated by commas"}));

TEST(Remapping, ButtonsAndAnUnknownTargetAsTheConfigFileSaysThem) {
    host::HostSettings settings = Read("pad.fire = a, x\npad.quit = b\npad.left=leftshoulder\n");
    using Pair = std::pair<SDL_GameControllerButton, PcKey>;
    // The comparison depends on order: pairs follow the config's lines, and the names within a
    // line, so "a, x" gives two pairs for Space before the one for Esc.
    EXPECT_EQ(settings.remapping.buttons,
              (std::vector<Pair>{{SDL_CONTROLLER_BUTTON_A, keys::Space},
                                 {SDL_CONTROLLER_BUTTON_X, keys::Space},
                                 {SDL_CONTROLLER_BUTTON_B, keys::Esc},
                                 {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, keys::Left}}));
    // A key for something the game does not do is a setting it does not know: skipped.
    std::string error;
    std::vector<std::string> skipped;
    ASSERT_TRUE(host::ParseConfig("key.jump = a\n", settings, error, &skipped));
    EXPECT_EQ(skipped, std::vector<std::string>{"line 1: unknown setting 'key.jump', skipped"});
}

}  // namespace
