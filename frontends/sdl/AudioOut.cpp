// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/AudioOut.h"

#include <SDL.h>

#include "render/sound/StandardVoices.h"
#include "frontends/sdl/QuietStderr.h"

namespace host {

// The queue as the renderer sees it, keeping the account of each event's latency.
class AudioOut::QueueSource final : public EventSource {
public:
    explicit QueueSource(AudioOut& out) : out_(out) {}
    void StartBlock(Micros now) { blockAt_ = now; }

    const SoundEvent* Peek() override { return out_.queue_.Front(); }
    void Pop(int frame, bool late) override {
        const SoundEvent* e = out_.queue_.Front();
        auto handedOver = static_cast<std::int64_t>(blockAt_) +
                          static_cast<std::int64_t>(frame) *
                              static_cast<std::int64_t>(MicrosPerSecond) / out_.spec_.freq;
        std::int64_t latency = handedOver - static_cast<std::int64_t>(e->time);
        out_.latencySum_.fetch_add(latency, std::memory_order_relaxed);
        if (latency > out_.latencyMax_.load(std::memory_order_relaxed))
            out_.latencyMax_.store(latency, std::memory_order_relaxed);
        out_.events_.fetch_add(1, std::memory_order_relaxed);
        if (late) out_.late_.fetch_add(1, std::memory_order_relaxed);
        out_.queue_.PopFront();
    }

private:
    AudioOut& out_;
    Micros blockAt_ = 0;
};

AudioOut::AudioOut(const RealClock& clock, const TimeMap& map) : clock_(clock), map_(map) {}

// Closing the device would wait for its thread to drain it, up to three of its periods. Nothing
// more is to be heard, so it only stops calling back (the pause waits for a callback under way, a
// parked one let go first); SDL_Quit or the process's end closes it.
AudioOut::~AudioOut() {
    if (!device_) return;
    stayAwake_ = true;
    Wake();
    SDL_PauseAudioDevice(device_, 1);
}

bool AudioOut::Open(std::string& reason) {
    QuietStderr quiet;
    expected_ = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = AudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = AudioBlockFrames;
    want.callback = &AudioOut::Callback;
    want.userdata = this;
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &spec_,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!device_) {
        reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    latency_ =
        static_cast<Micros>(spec_.samples) * MicrosPerSecond / static_cast<Micros>(spec_.freq) +
        AudioLatencyMargin;
    renderer_ = std::make_unique<SoundRenderer>(spec_.freq);
    AddStandardVoices(*renderer_);
    deviceClock_ = std::make_unique<DeviceClock>(spec_.freq, latency_);
    source_ = std::make_unique<QueueSource>(*this);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOut::Emit(const SoundEvent& e) {
    if (!device_ && !expected_) return;
    SoundEvent due = e;
    due.time = map_.RealOf(e.time) - pausedTotal_.load(std::memory_order_relaxed);
    if (!queue_.Push(due)) ++dropped_;
    // Pairs with the fence in Park: either the device's thread sees the event, or this sees
    // it parked.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Wake();
}

void AudioOut::Wake() {
    if (parked_.load()) {
        parked_.store(false);
        parked_.notify_one();
    }
}

void AudioOut::Park() {
    parked_.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (queue_.Front() || stayAwake_.load()) {
        parked_.store(false);
        return;
    }
    parks_.fetch_add(1, std::memory_order_relaxed);
    parked_.wait(true);
}

void SDLCALL AudioOut::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<AudioOut*>(self)->Fill(reinterpret_cast<float*>(stream),
                                       bytes / static_cast<int>(sizeof(float)));
}

// A paused SDL device still wakes its thread to play silence; a locked one waits on the lock,
// costing nothing. A parked callback holds that lock, so it is woken first.
void AudioOut::Pause() {
    if (!device_) return;
    stayAwake_ = true;
    Wake();
    SDL_LockAudioDevice(device_);
}

void AudioOut::Resume(Micros paused) {
    pausedTotal_.fetch_add(paused);
    if (!device_) return;
    stayAwake_ = false;
    SDL_UnlockAudioDevice(device_);
}

void AudioOut::Fill(float* out, int frames) {
    Micros now = clock_.Now() - pausedTotal_.load(std::memory_order_relaxed);
    if (!renderer_->Silent() || queue_.Front()) {
        wasSilent_ = false;
    } else if (!wasSilent_) {
        wasSilent_ = true;
        silentSince_ = now;
    } else if (now - silentSince_ >= AudioParkAfter && !stayAwake_.load()) {
        // Parked, the thread holds this block back and the device plays nothing meanwhile,
        // which sounds as the zeros it would have had. The block is rendered at waking; the
        // clock, seeing the gap, takes its bearings again.
        Park();
        wasSilent_ = false;
        now = clock_.Now() - pausedTotal_.load(std::memory_order_relaxed);
    }
    renderer_->SetTimeline(deviceClock_->Block(now, renderer_->Position()));
    source_->StartBlock(now);
    renderer_->Render(out, frames, *source_);
    if (float volume = volume_.load(std::memory_order_relaxed); volume != 1.0f)
        for (int i = 0; i < frames; ++i) out[i] *= volume;
}

AudioReport AudioOut::Report() const {
    AudioReport r;
    r.open = device_ != 0;
    if (!r.open) return r;
    r.rate = spec_.freq;
    r.blockFrames = spec_.samples;
    r.latency = latency_;
    r.events = events_.load();
    r.late = late_.load();
    r.dropped = dropped_;
    r.parks = parks_.load();
    if (r.events)
        r.meanLatencyMs =
            static_cast<double>(latencySum_.load()) / static_cast<double>(r.events) / 1000;
    r.maxLatencyMs = static_cast<double>(latencyMax_.load()) / 1000;
    return r;
}

}  // namespace host
