// SPDX-License-Identifier: GPL-2.0-or-later
#include "HostPc.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "ShortSlices.h"
#include "Window.h"

namespace host {

namespace {

// Microseconds since local midnight, as the PC's clock would have said.
Micros LocalTimeOfDay() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        static_cast<std::int64_t>(MicrosPerSecond);
    return (static_cast<Micros>(local.tm_hour) * 3600 + static_cast<Micros>(local.tm_min) * 60 +
            static_cast<Micros>(local.tm_sec)) *
               MicrosPerSecond +
           static_cast<Micros>(micros);
}

}  // namespace

HostPc::HostPc(HostSettings settings)
    : settings_(settings), audio_(clock_, map_), backend_(clock_, map_, settings) {}

HostPc::~HostPc() = default;

SdlLifetime::~SdlLifetime() { SDL_Quit(); }

int HostPc::Run(ProgramEntry program) {
    AskForShortSlices();  // the program's thread: its waits must end on time
    std::string reason;
    // No display is what the player must hear of first; sound would be of no use then.
    if (!Window::DisplayThere(reason)) {
        std::fprintf(stderr, "Vorngame: no display: %s\n", reason.c_str());
        backend_.WithoutDisplay();
    } else if (settings_.sound != SoundCard::None) {  // a silent PC has no device to open
        if (audio_.Open(reason))
            audio_.SetVolume(static_cast<float>(settings_.volume) / MaxVolume);
        else
            std::fprintf(stderr, "Vorngame: no sound: %s\n", reason.c_str());
    }
    MachineOptions options;
    options.startTimeOfDay = LocalTimeOfDay();
    options.fmCard = settings_.sound == SoundCard::AdLib;
    Machine machine(backend_, audio_, console_, options);
    backend_.OnPause([this] { audio_.Pause(); }, [this](Micros paused) { audio_.Resume(paused); });
    backend_.Attach(machine);
    map_.Anchor(machine.Now(), clock_.Now());
    int code = RunProgram(machine, program);
    backend_.Detach();
    return code;
}

}  // namespace host
