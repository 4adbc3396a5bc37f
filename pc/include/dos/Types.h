// SPDX-License-Identifier: GPL-2.0-or-later
// The scalar types of the old PC's run time, so the game's globals keep their widths.
#pragma once
#include <cstdint>
#include <string>

using Integer = std::int16_t;  // 16-bit signed
using Word = std::uint16_t;    // 16-bit unsigned
using Byte = std::uint8_t;
using LongInt = std::int32_t;
using Boolean = bool;
using Real = double;  // the game's reals; a double is at least as good as six bytes
using Pointer = void*;
using ShortString = std::string;  // the run time keeps these to 255 characters

inline constexpr std::size_t ShortStringMax = 255;
