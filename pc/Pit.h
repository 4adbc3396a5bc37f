// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's programmable interval timer, as far as sound needs it: its clock, which channel 2
// divides into the speaker's tone.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t PitFrequency = 1193181;  // Hz, the timer's input clock
