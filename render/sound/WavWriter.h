// SPDX-License-Identifier: GPL-2.0-or-later
// Mono samples (full scale +-1.0) as a 16-bit PCM WAV file.
#pragma once
#include <string>
#include <vector>

// False when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate);
