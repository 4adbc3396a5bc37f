// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/sound/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace {

// Writes float samples as a 16-bit mono PCM WAV file, header first. Numbers go out low byte first
// whatever the host's byte order, and the sizes are worked out from the sample count beforehand,
// so nothing is patched afterwards.
constexpr int BitsPerSample = 16;
constexpr int BytesPerSample = BitsPerSample / 8;
constexpr double PcmFullScale = 32767;

void Put16(std::ofstream& f, std::uint16_t v) {
    char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    f.write(b, 2);
}
void Put32(std::ofstream& f, std::uint32_t v) {
    Put16(f, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(f, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * BytesPerSample);
    // The RIFF size counts what follows it: 4 for WAVE, 8 + 16 for the format chunk and 8 for the
    // data chunk's head, so 36 plus the samples.
    constexpr std::uint32_t FormatChunkBytes = 16, HeaderRest = 4 + 8 + FormatChunkBytes + 8;
    constexpr std::uint16_t Pcm = 1, Mono = 1;
    f.write("RIFF", 4);
    Put32(f, HeaderRest + dataBytes);
    f.write("WAVEfmt ", 8);
    Put32(f, FormatChunkBytes);
    Put16(f, Pcm);
    Put16(f, Mono);
    Put32(f, static_cast<std::uint32_t>(sampleRate));
    Put32(f, static_cast<std::uint32_t>(sampleRate * BytesPerSample));
    Put16(f, BytesPerSample);
    Put16(f, BitsPerSample);
    f.write("data", 4);
    Put32(f, dataBytes);
    for (float s : samples) {
        // Without the clamp a sample of 1.5 would round to 49151, beyond 16 bits; with it the
        // result stays within -32767 to 32767.
        double clipped = std::clamp(static_cast<double>(s), -1.0, 1.0);
        Put16(f, static_cast<std::uint16_t>(
                     static_cast<std::int16_t>(std::lround(clipped * PcmFullScale))));
    }
    return static_cast<bool>(f);
}
