// SPDX-License-Identifier: GPL-2.0-or-later
#include "OplVoice.h"

#include <algorithm>
#include <cstdlib>

// The emulator's core is C without C linkage in its header.
extern "C" {
#include <adplug/nukedopl.h>
}

namespace {

constexpr Bit16u Opl3ModeRegister = 0x105;  // 0: the chip behaves as an OPL2
constexpr float FullScale = 32768.0f;
// A released channel keeps swinging by a step or so of the emulator's output; at most this
// counts as silence.
constexpr int QuietLevel = 2;
constexpr int QuietSamplesPerSecond = 10;  // a tenth of a second of silence puts it to sleep

}  // namespace

// The core's own unbuffered write is used rather than adplug's CNemuopl wrapper, which queues
// every write two chip samples after the one before: the start-up's 250-odd writes, all made at
// one machine time, would hold back the next tone by 10 ms.
OplVoice::OplVoice(int sampleRate)
    : chip_(std::make_unique<opl3_chip>()), quietToSleep_(sampleRate / QuietSamplesPerSecond) {
    OPL3_Reset(chip_.get(), static_cast<Bit32u>(sampleRate));
    OPL3_WriteReg(chip_.get(), Opl3ModeRegister, 0);
}

OplVoice::~OplVoice() = default;

bool OplVoice::Accepts(const SoundEvent& e) const { return e.kind == SoundEvent::Kind::OplWrite; }

void OplVoice::Apply(const SoundEvent& e, double) {
    OPL3_WriteReg(chip_.get(), e.reg, e.value);
    asleep_ = false;
    quietRun_ = 0;
}

void OplVoice::Render(float* out, int frames) {
    // Pieces never run past the sample where the voice falls asleep, so that it sleeps at the
    // same sample however the renderer divides its blocks.
    for (int done = 0; done < frames && !asleep_;) {
        int n = std::min({ChunkFrames, frames - done, quietToSleep_ - quietRun_});
        OPL3_GenerateStream(chip_.get(), stereo_, static_cast<Bit32u>(n));
        for (int i = 0; i < n; ++i) {
            int left = stereo_[2 * i], right = stereo_[2 * i + 1];
            quietRun_ =
                std::abs(left) <= QuietLevel && std::abs(right) <= QuietLevel ? quietRun_ + 1 : 0;
            // In OPL2 mode both outputs carry every channel; their mean is the mono signal.
            out[done + i] += static_cast<float>(left + right) / (2 * FullScale);
        }
        done += n;
        asleep_ = quietRun_ >= quietToSleep_;
    }
}
