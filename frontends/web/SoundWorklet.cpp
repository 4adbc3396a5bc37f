// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound engine: the host's mixer and voices, built into a small module of its own
// that the AudioWorklet (web/sound-worklet.js) runs on the browser's audio thread. Events arrive
// stamped in microseconds of the audio context's own time, so an event's sample is its stamp
// times the rate; the worklet renders one render quantum at a time.
#include <emscripten.h>

#include <cstdint>
#include <memory>

#include "pc/SoundEvent.h"
#include "render/sound/EventQueue.h"
#include "render/sound/SoundRenderer.h"
#include "render/sound/StandardVoices.h"

namespace {

constexpr std::size_t QueueEvents = 8192;
constexpr int MaxBlockFrames = 1024;

class Engine final : public EventSource {
public:
    Engine(int rate, double firstFrame) : renderer_(rate) {
        AddStandardVoices(renderer_);
        // The renderer counts from 0 where the worklet's first block starts.
        Timeline line = Timeline::FromStart(rate);
        line.originSample = -firstFrame;
        renderer_.SetTimeline(line);
    }

    bool Push(const SoundEvent& e) { return queue_.Push(e); }
    float* Render(int frames) {
        renderer_.Render(block_, frames, *this);
        return block_;
    }

    const SoundEvent* Peek() override { return queue_.Front(); }
    void Pop(int, bool late) override {
        ++events_;
        if (late) ++late_;
        queue_.PopFront();
    }

    std::uint64_t events_ = 0, late_ = 0;

private:
    SoundRenderer renderer_;
    EventQueue queue_{QueueEvents};
    float block_[MaxBlockFrames];
};

std::unique_ptr<Engine> engine;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void VornSoundStart(int rate, double firstFrame) {
    engine = std::make_unique<Engine>(rate, firstFrame);
}

// False when the queue is full and the event is dropped.
EMSCRIPTEN_KEEPALIVE int VornSoundPush(int kind, int divisor, int reg, int value, double micros) {
    SoundEvent e;
    e.time = micros <= 0 ? 0 : static_cast<Micros>(micros);
    e.kind = static_cast<SoundEvent::Kind>(kind);
    e.divisor = static_cast<std::uint16_t>(divisor);
    e.reg = static_cast<std::uint8_t>(reg);
    e.value = static_cast<std::uint8_t>(value);
    return engine->Push(e);
}

EMSCRIPTEN_KEEPALIVE float* VornSoundRender(int frames) {
    return engine->Render(frames < MaxBlockFrames ? frames : MaxBlockFrames);
}

EMSCRIPTEN_KEEPALIVE double VornSoundEvents() { return static_cast<double>(engine->events_); }
EMSCRIPTEN_KEEPALIVE double VornSoundLate() { return static_cast<double>(engine->late_); }
}
