// SPDX-License-Identifier: GPL-2.0-or-later
// Machine time: microseconds since the machine started, and the units it is counted in.
#pragma once
#include <cstdint>
#include <limits>

using Micros = std::uint64_t;
inline constexpr Micros Forever = std::numeric_limits<Micros>::max();
inline constexpr Micros MicrosPerMilli = 1000;
inline constexpr Micros MicrosPerSecond = 1000 * MicrosPerMilli;
inline constexpr Micros MicrosPerDay = 24ull * 3600 * MicrosPerSecond;
