// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/sound/OfflineRender.h"

#include <algorithm>
#include <cstddef>

#include "render/sound/SoundRenderer.h"
#include "render/sound/StandardVoices.h"

namespace {

// Renders a recorded event list into one buffer, block by block, through a source that walks the
// list by index. The source holds a reference, so the list must outlive it.
class RecordedEvents final : public EventSource {
public:
    explicit RecordedEvents(const std::vector<SoundEvent>& events) : events_(events) {}
    const SoundEvent* Peek() override { return next_ < events_.size() ? &events_[next_] : nullptr; }
    void Pop(int, bool) override { ++next_; }

private:
    const std::vector<SoundEvent>& events_;
    std::size_t next_ = 0;
};

}  // namespace

std::vector<float> RenderOffline(const std::vector<SoundEvent>& events, Micros duration,
                                 int sampleRate, int blockFrames) {
    SoundRenderer renderer(sampleRate);
    AddStandardVoices(renderer);
    RecordedEvents source(events);
    // A fraction of a sample at the end is dropped: 30 microseconds at 48000 Hz is 1.44 samples
    // and gives 1.
    std::vector<float> samples(static_cast<std::size_t>(duration * sampleRate / MicrosPerSecond));
    for (std::size_t done = 0; done < samples.size();) {
        // The last block may be shorter; blockFrames must be above zero, or the loop would not
        // advance.
        int n = static_cast<int>(std::min<std::size_t>(blockFrames, samples.size() - done));
        renderer.Render(samples.data() + done, n, source);
        done += n;
    }
    return samples;
}
