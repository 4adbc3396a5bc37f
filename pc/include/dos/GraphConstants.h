// SPDX-License-Identifier: GPL-2.0-or-later
// The library's numbers, as programs name them.
#pragma once
#include "dos/Types.h"

// Drivers and modes.
inline constexpr Integer Detect = 0;
inline constexpr Integer CGA = 1;
inline constexpr Integer MCGA = 2;
inline constexpr Integer EGA = 3;
inline constexpr Integer EGA64 = 4;
inline constexpr Integer EGAMono = 5;
inline constexpr Integer IBM8514 = 6;
inline constexpr Integer HercMono = 7;
inline constexpr Integer ATT400 = 8;
inline constexpr Integer VGA = 9;
inline constexpr Integer PC3270 = 10;
// Modes are numbered apart from drivers, so the values overlap: 1 is CGA as a driver but VGAMed as
// a mode.
inline constexpr Integer VGALo = 0;
inline constexpr Integer VGAMed = 1;
inline constexpr Integer VGAHi = 2;

// Results.
inline constexpr Integer grOk = 0;
inline constexpr Integer grNoInitGraph = -1;
inline constexpr Integer grNotDetected = -2;
inline constexpr Integer grFileNotFound = -3;
// Results are negative, so Registry::AddDriver can return either an adapter number or this in one
// Integer; AddFont does the same with grInvalidFont.
inline constexpr Integer grInvalidDriver = -4;
inline constexpr Integer grNoLoadMem = -5;
inline constexpr Integer grNoScanMem = -6;
inline constexpr Integer grNoFloodMem = -7;
inline constexpr Integer grFontNotFound = -8;
inline constexpr Integer grNoFontMem = -9;
inline constexpr Integer grInvalidMode = -10;
inline constexpr Integer grError = -11;
inline constexpr Integer grIOerror = -12;
inline constexpr Integer grInvalidFont = -13;
inline constexpr Integer grInvalidFontNum = -14;
// The numbering jumps from -14 to here, so negated results do not form an unbroken range.
inline constexpr Integer grInvalidVersion = -18;

// Fonts and text.
inline constexpr Word DefaultFont = 0;
inline constexpr Word TriplexFont = 1;
inline constexpr Word SmallFont = 2;
inline constexpr Word SansSerifFont = 3;
// Registry sizes its font array as GothicFont + 1, so a font with a higher number would need that
// bound changed.
inline constexpr Word GothicFont = 4;
inline constexpr Word HorizDir = 0;
inline constexpr Word VertDir = 1;

// Fills and image operations.
inline constexpr Word EmptyFill = 0;
inline constexpr Word SolidFill = 1;
// Same value as graph::PutOp::Copy.
inline constexpr Word NormalPut = 0;
