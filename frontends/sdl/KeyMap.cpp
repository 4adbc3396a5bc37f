// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/KeyMap.h"

#include <array>

namespace {

// Turns a key's position on the player's keyboard into the PC scan code that belongs there. The
// pairs are listed in a table for reading, then spread at compile time into an array with a slot
// for each SDL scancode, so a query costs one range check and one array read. Slots no pair fills
// stay zero, and the query reports those as no key. Nothing here changes at run time, so queries
// need no setup and no locking.
struct Entry {
    SDL_Scancode position;
    PcKey key;
};

// A key whose make code goes out alone, without the extended prefix.
constexpr PcKey Key(std::uint8_t make) { return {make, false}; }
// A key that shares its make code with another and is told apart by the prefix: Return is
// Key(0x1C), the keypad's Enter Extended(0x1C). Comparing make codes alone would merge the two.
constexpr PcKey Extended(std::uint8_t make) { return {make, true}; }

// The order of rows doesn't matter as long as each position appears once. Two positions may send
// the same key, as the two with 0x2B do, but a second row for one position would silently replace
// the first.
constexpr Entry Table[] = {
    {SDL_SCANCODE_ESCAPE, Key(0x01)},
    {SDL_SCANCODE_1, Key(0x02)},
    {SDL_SCANCODE_2, Key(0x03)},
    {SDL_SCANCODE_3, Key(0x04)},
    {SDL_SCANCODE_4, Key(0x05)},
    {SDL_SCANCODE_5, Key(0x06)},
    {SDL_SCANCODE_6, Key(0x07)},
    {SDL_SCANCODE_7, Key(0x08)},
    {SDL_SCANCODE_8, Key(0x09)},
    {SDL_SCANCODE_9, Key(0x0A)},
    {SDL_SCANCODE_0, Key(0x0B)},
    {SDL_SCANCODE_MINUS, Key(0x0C)},
    {SDL_SCANCODE_EQUALS, Key(0x0D)},
    {SDL_SCANCODE_BACKSPACE, Key(0x0E)},
    {SDL_SCANCODE_TAB, Key(0x0F)},
    {SDL_SCANCODE_Q, Key(0x10)},
    {SDL_SCANCODE_W, Key(0x11)},
    {SDL_SCANCODE_E, Key(0x12)},
    {SDL_SCANCODE_R, Key(0x13)},
    {SDL_SCANCODE_T, Key(0x14)},
    {SDL_SCANCODE_Y, Key(0x15)},
    {SDL_SCANCODE_U, Key(0x16)},
    {SDL_SCANCODE_I, Key(0x17)},
    {SDL_SCANCODE_O, Key(0x18)},
    {SDL_SCANCODE_P, Key(0x19)},
    {SDL_SCANCODE_LEFTBRACKET, Key(0x1A)},
    {SDL_SCANCODE_RIGHTBRACKET, Key(0x1B)},
    {SDL_SCANCODE_RETURN, Key(0x1C)},
    {SDL_SCANCODE_LCTRL, Key(0x1D)},
    {SDL_SCANCODE_A, Key(0x1E)},
    {SDL_SCANCODE_S, Key(0x1F)},
    {SDL_SCANCODE_D, Key(0x20)},
    {SDL_SCANCODE_F, Key(0x21)},
    {SDL_SCANCODE_G, Key(0x22)},
    {SDL_SCANCODE_H, Key(0x23)},
    {SDL_SCANCODE_J, Key(0x24)},
    {SDL_SCANCODE_K, Key(0x25)},
    {SDL_SCANCODE_L, Key(0x26)},
    {SDL_SCANCODE_SEMICOLON, Key(0x27)},
    {SDL_SCANCODE_APOSTROPHE, Key(0x28)},
    {SDL_SCANCODE_GRAVE, Key(0x29)},
    {SDL_SCANCODE_LSHIFT, Key(0x2A)},
    // The ISO keyboard's key beside Enter stands where the US backslash key does.
    {SDL_SCANCODE_BACKSLASH, Key(0x2B)},
    {SDL_SCANCODE_NONUSHASH, Key(0x2B)},
    {SDL_SCANCODE_Z, Key(0x2C)},
    {SDL_SCANCODE_X, Key(0x2D)},
    {SDL_SCANCODE_C, Key(0x2E)},
    {SDL_SCANCODE_V, Key(0x2F)},
    {SDL_SCANCODE_B, Key(0x30)},
    {SDL_SCANCODE_N, Key(0x31)},
    {SDL_SCANCODE_M, Key(0x32)},
    {SDL_SCANCODE_COMMA, Key(0x33)},
    {SDL_SCANCODE_PERIOD, Key(0x34)},
    {SDL_SCANCODE_SLASH, Key(0x35)},
    {SDL_SCANCODE_RSHIFT, Key(0x36)},
    {SDL_SCANCODE_KP_MULTIPLY, Key(0x37)},
    {SDL_SCANCODE_LALT, Key(0x38)},
    {SDL_SCANCODE_SPACE, Key(0x39)},
    {SDL_SCANCODE_CAPSLOCK, Key(0x3A)},
    {SDL_SCANCODE_F1, Key(0x3B)},
    {SDL_SCANCODE_F2, Key(0x3C)},
    {SDL_SCANCODE_F3, Key(0x3D)},
    {SDL_SCANCODE_F4, Key(0x3E)},
    {SDL_SCANCODE_F5, Key(0x3F)},
    {SDL_SCANCODE_F6, Key(0x40)},
    {SDL_SCANCODE_F7, Key(0x41)},
    {SDL_SCANCODE_F8, Key(0x42)},
    {SDL_SCANCODE_F9, Key(0x43)},
    {SDL_SCANCODE_F10, Key(0x44)},
    {SDL_SCANCODE_NUMLOCKCLEAR, Key(0x45)},
    {SDL_SCANCODE_SCROLLLOCK, Key(0x46)},
    // The keypad sends its codes without the prefix; the cursor block has the same codes with it.
    {SDL_SCANCODE_KP_7, Key(0x47)},
    {SDL_SCANCODE_KP_8, Key(0x48)},
    {SDL_SCANCODE_KP_9, Key(0x49)},
    {SDL_SCANCODE_KP_MINUS, Key(0x4A)},
    {SDL_SCANCODE_KP_4, Key(0x4B)},
    {SDL_SCANCODE_KP_5, Key(0x4C)},
    {SDL_SCANCODE_KP_6, Key(0x4D)},
    {SDL_SCANCODE_KP_PLUS, Key(0x4E)},
    {SDL_SCANCODE_KP_1, Key(0x4F)},
    {SDL_SCANCODE_KP_2, Key(0x50)},
    {SDL_SCANCODE_KP_3, Key(0x51)},
    {SDL_SCANCODE_KP_0, Key(0x52)},
    {SDL_SCANCODE_KP_PERIOD, Key(0x53)},
    {SDL_SCANCODE_NONUSBACKSLASH, Key(0x56)},
    {SDL_SCANCODE_F11, Key(0x57)},
    {SDL_SCANCODE_F12, Key(0x58)},
    {SDL_SCANCODE_KP_ENTER, Extended(0x1C)},
    {SDL_SCANCODE_RCTRL, Extended(0x1D)},
    {SDL_SCANCODE_KP_DIVIDE, Extended(0x35)},
    {SDL_SCANCODE_PRINTSCREEN, Extended(0x37)},
    {SDL_SCANCODE_RALT, Extended(0x38)},
    {SDL_SCANCODE_HOME, Extended(0x47)},
    {SDL_SCANCODE_UP, Extended(0x48)},
    {SDL_SCANCODE_PAGEUP, Extended(0x49)},
    {SDL_SCANCODE_LEFT, Extended(0x4B)},
    {SDL_SCANCODE_RIGHT, Extended(0x4D)},
    {SDL_SCANCODE_END, Extended(0x4F)},
    {SDL_SCANCODE_DOWN, Extended(0x50)},
    {SDL_SCANCODE_PAGEDOWN, Extended(0x51)},
    {SDL_SCANCODE_INSERT, Extended(0x52)},
    {SDL_SCANCODE_DELETE, Extended(0x53)},
    {SDL_SCANCODE_LGUI, Extended(0x5B)},
    {SDL_SCANCODE_RGUI, Extended(0x5C)},
    {SDL_SCANCODE_APPLICATION, Extended(0x5D)},
};

// An absent key is {0, false}: no PC key has make code 0.
constexpr auto Lookup = [] {
    // The braces zero every slot, which is what lets an unlisted position be recognised later.
    std::array<PcKey, SDL_NUM_SCANCODES> byPosition{};
    // This runs in the compiler, so a position outside the array would stop the build rather than
    // write past its end.
    for (const Entry& e : Table) byPosition[e.position] = e.key;
    return byPosition;
}();

}  // namespace

// For example, SDL_SCANCODE_KP_4 gives {0x4B, false} and SDL_SCANCODE_LEFT gives {0x4B, true}: the
// same make code, with only the flag to separate them.
std::optional<PcKey> PcKeyAt(SDL_Scancode position) {
    // SDL_NUM_SCANCODES is the array's size, so the last position accepted is one below it. The
    // check must come before the read, which has none of its own.
    if (position < 0 || position >= SDL_NUM_SCANCODES) return std::nullopt;
    PcKey key = Lookup[position];
    // SDL_SCANCODE_UNKNOWN is 0 and passes the range check, but no row fills its slot, so it ends
    // here as no key.
    if (key.make == 0) return std::nullopt;
    return key;
}
