// SPDX-License-Identifier: GPL-2.0-or-later
// The mixer: voices (the speaker, the FM chip) summed at their gains, each stamped event handed
// to its voice at the event's own sample, a DC blocker on the sum. Rendering in blocks of any
// size gives the same samples.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/SoundEvent.h"
#include "render/sound/DcBlocker.h"
#include "render/sound/Timeline.h"
#include "render/sound/Voice.h"

// Where the renderer takes its events from, in time order. Neither call may block or allocate
// when rendering for a live device.
class EventSource {
public:
    virtual ~EventSource() = default;
    // The next event, or nullptr when none is waiting.
    virtual const SoundEvent* Peek() = 0;
    // The peeked event took effect `frame` samples into the block being rendered; `late` when
    // its own sample had already gone.
    virtual void Pop(int frame, bool late) = 0;
};

class SoundRenderer {
public:
    explicit SoundRenderer(int sampleRate);

    int SampleRate() const { return rate_; }
    void AddVoice(std::unique_ptr<Voice> voice, float gain);
    void SetTimeline(const Timeline& t) { timeline_ = t; }
    // Samples rendered so far.
    std::uint64_t Position() const { return position_; }

    // Renders the next `frames` mono samples into `out`, taking from `events` every event whose
    // sample falls before their end.
    void Render(float* out, int frames, EventSource& events);
    // Until the next event the mix would be zeros: every voice silent, the blocker at rest.
    bool Silent() const;

private:
    static constexpr int ScratchFrames = 256;
    struct Channel {
        std::unique_ptr<Voice> voice;
        float gain;
    };
    void Mix(float* out, int frames);

    int rate_;
    Timeline timeline_;
    std::vector<Channel> channels_;
    DcBlocker dc_;
    std::uint64_t position_ = 0;
    float scratch_[ScratchFrames];
};
