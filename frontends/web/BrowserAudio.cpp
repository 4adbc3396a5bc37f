// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/web/BrowserAudio.h"

#include <emscripten.h>

#include <cstdint>

namespace {

// The page's audio object (web/page.js) takes the events; `dueMs` is on the page's clock
// (performance.now()).
// clang-format off
EM_JS(int, PageAudioRate, (), { return Module.vornAudio ? Module.vornAudio.rate : 0; });
// Returns 0 when the page has no audio object, as PageAudioRate does, so both can be asked before
// Open has succeeded.
EM_JS(double, PageAudioLatencyMs, (), { return Module.vornAudio ? Module.vornAudio.latencyMs : 0; });
// The page's clock is read at the moment of the call, so the caller passes only a distance from
// now. This call and the volume and pause calls use the audio object unchecked, which is why their
// callers test open_ first.
EM_JS(void, PageAudioEvent, (int kind, int divisor, int reg, int value, double aheadMs), {
    Module.vornAudio.event(kind, divisor, reg, value, performance.now() + aheadMs);
});
EM_JS(void, PageAudioVolume, (float volume), { Module.vornAudio.gain.gain.value = volume; });
EM_JS(void, PageAudioPause, (bool paused), { Module.vornAudio.pause(paused); });
// `which` picks by position: 0 events, 1 late, 2 mean latency, 3 maximum latency. Report passes
// these numbers, so both must change together.
EM_JS(double, PageAudioCount, (int which), {
    const a = Module.vornAudio;
    return a ? [a.stats.events, a.stats.late, a.stats.meanLatencyMs, a.stats.maxLatencyMs][which] : 0;
});
// clang-format on

}  // namespace

namespace web {

// A rate of 0 stands for a page without audio. Until this has returned true, the other calls do
// nothing.
bool BrowserAudio::Open(std::string& reason) {
    open_ = PageAudioRate() > 0;
    if (!open_) reason = "the page has no Web Audio";
    return open_;
}

void BrowserAudio::SetVolume(float volume) {
    if (open_) PageAudioVolume(volume);
}

void BrowserAudio::Pause() {
    if (open_) PageAudioPause(true);
}

void BrowserAudio::Resume(Micros) {
    if (open_) PageAudioPause(false);
}

void BrowserAudio::Emit(const SoundEvent& e) {
    if (!open_) return;
    // Both times are made signed before subtracting, because an event may already be overdue. One
    // due at 5000 when the clock reads 7000 gives -2000, sent as -2 ms; unsigned it would wrap to
    // a huge delay.
    auto ahead =
        static_cast<std::int64_t>(map_.RealOf(e.time)) - static_cast<std::int64_t>(clock_.Now());
    PageAudioEvent(static_cast<int>(e.kind), e.divisor, e.reg, e.value,
                   static_cast<double>(ahead) / MicrosPerMilli);
}

host::AudioReport BrowserAudio::Report() const {
    host::AudioReport r;
    r.open = open_;
    if (!open_) return r;
    r.rate = PageAudioRate();
    r.blockFrames = 128;  // the Web Audio render quantum
    r.latency = static_cast<Micros>(PageAudioLatencyMs() * MicrosPerMilli);
    r.events = static_cast<std::uint64_t>(PageAudioCount(0));
    r.late = static_cast<std::uint64_t>(PageAudioCount(1));
    r.meanLatencyMs = PageAudioCount(2);
    r.maxLatencyMs = PageAudioCount(3);
    return r;
}

}  // namespace web
