// SPDX-License-Identifier: GPL-2.0-or-later
// Pause on the player's PC while a tone sounds: nothing reaches the sound device until the PC
// resumes. The PC runs here, in a process of its own, with SDL's disk audio as its device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "dos/Graph.h"
#include "dos/System.h"
#include "frontends/sdl/HostPc.h"
#include "frontends/sdl/Window.h"
#include "host/XSession.h"

namespace {

// The program: the graphics opened, then one long tone on the speaker.
void OneLongTone() {
    RegisterBGIdriver(LinkedEGAVGA);
    Integer driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    Sound(440);
    Delay(4000);
    NoSound();
    Halt(0);
}

// 0 when nothing reached the device while paused and sound did again after; else why not.
int PauseDuringATone() {
    using namespace std::chrono_literals;
    xtest::Display display;
    if (!display.Ok()) return std::fprintf(stderr, "Xvfb did not start\n"), 3;
    const auto file = std::filesystem::temp_directory_path() /
                      ("vorngame-pause-tone-" + std::to_string(getpid()) + ".f32");
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    auto size = [&] {
        std::error_code ec;
        auto n = std::filesystem::file_size(file, ec);
        return ec ? 0 : n;
    };
    host::HostSettings speaker;
    speaker.sound = host::SoundCard::Speaker;
    host::HostPc pc(speaker);
    std::atomic<int> result{4};
    std::thread player([&] {
        std::optional<unsigned long> window;
        if (!xtest::WaitFor(
                [&] { return (window = display.FindWindow(host::WindowTitle)).has_value(); }, 30s))
            return;
        display.PointAt(*window);
        // The tone sounds: the device is writing.
        if (!xtest::WaitFor([&] { return size() > 0; }, 30s)) return;
        display.XDoTool({"key", "Pause"});
        if (!xtest::WaitFor([&] { return display.FindWindow(host::PausedTitle).has_value(); }, 30s))
            return;
        // The device's last block before the pause may still be on its way to the file.
        std::this_thread::sleep_for(500ms);
        const auto heard = size();
        std::this_thread::sleep_for(1s);
        const bool quiet = size() == heard;
        display.XDoTool({"key", "Pause"});
        const bool again = xtest::WaitFor([&] { return size() > heard; }, 30s);
        result = !quiet ? 1 : !again ? 2 : 0;
    });
    pc.Run(OneLongTone);
    player.join();
    std::filesystem::remove(file);
    if (result == 1) std::fprintf(stderr, "the tone went on while paused\n");
    if (result == 2) std::fprintf(stderr, "no sound after the pause\n");
    return result;
}

TEST(PauseOnThePlayersPc, ATonesSoundStopsUntilThePcResumes) {
    if (auto missing = xtest::MissingTools()) GTEST_SKIP() << "no window test: " << *missing;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(PauseDuringATone()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
