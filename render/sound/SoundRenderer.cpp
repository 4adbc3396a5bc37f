// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/sound/SoundRenderer.h"

#include <algorithm>
#include <cmath>

// Mixes voices into a block, cut at each event so that the samples before it are rendered before a
// voice's state changes. The DC blocker then runs once over the finished block, and the running
// position ties event times to samples across calls.
SoundRenderer::SoundRenderer(int sampleRate)
    : rate_(sampleRate), timeline_(Timeline::FromStart(sampleRate)), dc_(sampleRate) {}

void SoundRenderer::AddVoice(std::unique_ptr<Voice> voice, float gain) {
    channels_.push_back({std::move(voice), gain});
}

void SoundRenderer::Render(float* out, int frames, EventSource& events) {
    std::fill(out, out + frames, 0.0f);
    // A machine silent through the block costs no more than this fill: no voice is asked and
    // the blocker, at rest, would give zeros.
    bool silent = Silent();
    const double start = static_cast<double>(position_);
    int done = 0;
    while (const SoundEvent* e = events.Peek()) {
        double at = timeline_.SampleOf(e->time) - start;
        // The event stays in the source, unpopped, for a later block.
        if (at >= frames) break;
        silent = false;
        bool late = at < done;
        // Samples before `done` are already mixed, so a late event acts at the first one still
        // open.
        if (late) at = done;
        // With start 512 and an event at sample 612.25, `at` is 100.25: 100 samples are finished
        // first and the voice gets fraction 0.25.
        int whole = static_cast<int>(std::floor(at));
        Mix(out + done, whole - done);
        done = whole;
        for (Channel& c : channels_)
            if (c.voice->Accepts(*e)) c.voice->Apply(*e, at - whole);
        events.Pop(whole, late);
    }
    if (!silent) {
        Mix(out + done, frames - done);
        for (int i = 0; i < frames; ++i) out[i] = static_cast<float>(dc_.Next(out[i]));
    }
    position_ += static_cast<std::uint64_t>(frames);
}

bool SoundRenderer::Silent() const {
    return dc_.Settled() && std::all_of(channels_.begin(), channels_.end(),
                                        [](const Channel& c) { return c.voice->Silent(); });
}

void SoundRenderer::Mix(float* out, int frames) {
    for (Channel& c : channels_) {
        if (c.voice->Silent()) continue;
        for (int done = 0; done < frames;) {
            int n = std::min(ScratchFrames, frames - done);
            // Voices add into their buffer, so it must start at zero for the gain to scale this
            // voice alone.
            std::fill(scratch_, scratch_ + n, 0.0f);
            c.voice->Render(scratch_, n);
            for (int i = 0; i < n; ++i) out[done + i] += c.gain * scratch_[i];
            done += n;
        }
    }
}
