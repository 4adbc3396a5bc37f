// SPDX-License-Identifier: GPL-2.0-or-later
// The host's batches of window-system events: what a flood leaves behind.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontends/sdl/EventBatch.h"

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

}  // namespace
