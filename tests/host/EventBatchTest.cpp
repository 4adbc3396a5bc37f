// SPDX-License-Identifier: GPL-2.0-or-later
// The host's batches of window-system events: what a flood leaves behind, and when a take asks
// the window system again (a window on Xvfb, keys typed into it).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontends/sdl/EventBatch.h"
#include "host/XSession.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;  // its allocator keeps freed memory aside on purpose
#else
constexpr bool Sanitized = false;
#endif

long ResidentKb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

// A flood's events pass through many small blocks, freed as they are taken; one block taken
// meanwhile and kept (a queue's new entry) lies above them all. Of the 4 MB freed below it, the
// system gets back at least 3 once the flood has been taken.
TEST(KeyFloodMemory, WhatAFloodPassedThroughIsGivenBackOnceItIsAllTaken) {
    if (Sanitized) GTEST_SKIP() << "a sanitizer's allocator keeps what is freed";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    constexpr int Blocks = 64 * 1024;
    constexpr std::size_t BlockBytes = 48;
    std::vector<void*> blocks(Blocks);
    for (void*& b : blocks) {
        b = std::malloc(BlockBytes);
        std::memset(b, 1, BlockBytes);
    }
    void* kept = std::malloc(BlockBytes);
    for (void* b : blocks) std::free(b);
    long before = ResidentKb();

    host::EventBatch batch;
    SDL_Event pushed{};
    pushed.type = SDL_USEREVENT;
    for (int i = 0; i < 100; ++i) SDL_PushEvent(&pushed);  // more than the keyboard's 16 bytes
    SDL_Event e;
    int taken = 0;
    while (batch.Next(e, 0)) ++taken;
    EXPECT_EQ(taken, 100);
    EXPECT_FALSE(batch.Next(e, 1'000'000)) << "the flood has been taken";
    long after = ResidentKb();
    EXPECT_LE(after, before - 3 * 1024) << "kB after the flood was taken, from " << before;

    std::free(kept);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

using namespace std::chrono_literals;

// Whether the window system has sent something the program has not read yet.
bool Unread(int descriptor) {
    pollfd ready{descriptor, POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
}

// Takes events at `now` until a key press comes; false when none is among them.
bool TakesAKeyPress(host::EventBatch& batch, Micros now) {
    SDL_Event e;
    bool pressed = false;
    while (batch.Next(e, now)) pressed |= e.type == SDL_KEYDOWN;
    return pressed;
}

// A key typed while the last take is under a millisecond old and nothing waited since stays
// with the window system; a take a millisecond on, or after a wait, gets it. 0 when it does,
// else why not (on stderr).
int TakeKeysAsTheyCome() {
    xtest::Display display;
    if (!display.Ok()) return std::fprintf(stderr, "Xvfb did not start\n"), 3;
    setenv("DISPLAY", display.Name().c_str(), 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::fprintf(stderr, "no video\n"), 3;
    SDL_Window* window = SDL_CreateWindow("event batch", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::fprintf(stderr, "no X11 window\n"), 3;
    const int descriptor = ConnectionNumber(info.info.x11.display);
    auto found = display.FindWindow("event batch");
    if (!found) return std::fprintf(stderr, "the window never appeared\n"), 3;
    display.PointAt(*found);
    display.Focus(*found);

    host::EventBatch batch;
    Micros now = 0;
    // What the window's showing sent, taken until the window system has nothing more.
    if (!xtest::WaitFor(
            [&] {
                now += 2 * MicrosPerMilli;
                SDL_Event e;
                while (batch.Next(e, now)) {}
                return !Unread(descriptor);
            },
            10s, 100ms))
        return std::fprintf(stderr, "the window's events never settled\n"), 3;

    // A key typed and sent: waiting, unread, in the window system's connection.
    auto type = [&](const char* key) {
        return display.XDoTool({"key", key}) &&
               xtest::WaitFor([&] { return Unread(descriptor); }, 5s, 10ms);
    };
    constexpr Micros Millisecond = 1000;
    if (!type("a")) return std::fprintf(stderr, "the key a never reached the program\n"), 3;
    if (TakesAKeyPress(batch, now))
        return std::fprintf(stderr, "taken again at once, with no wait between\n"), 1;
    if (TakesAKeyPress(batch, now + Millisecond - 1))
        return std::fprintf(stderr, "taken again under a millisecond on\n"), 1;
    now += Millisecond;
    if (!TakesAKeyPress(batch, now))
        return std::fprintf(stderr, "a key waiting a millisecond on was not taken\n"), 1;
    // Long after those keys (which would have the next ones gather), a take finding nothing.
    now += 50 * Millisecond;
    TakesAKeyPress(batch, now);
    if (!type("b")) return std::fprintf(stderr, "the key b never reached the program\n"), 3;
    if (TakesAKeyPress(batch, now))
        return std::fprintf(stderr, "taken again at once, with no wait between\n"), 1;
    batch.Waited();
    if (!TakesAKeyPress(batch, now))
        return std::fprintf(stderr, "a key typed during a wait was not taken after it\n"), 1;
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}

TEST(EventBatch, AsksTheWindowSystemOncePerWakeUpAndAgainAfterAWaitOrAMillisecond) {
    if (auto missing = xtest::MissingTools()) GTEST_SKIP() << "no window test: " << *missing;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(TakeKeysAsTheyCome()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
