// SPDX-License-Identifier: GPL-2.0-or-later
// Sound events from the program's thread to the audio device's: one producer, one consumer,
// a fixed ring, no locks, no allocation after construction.
#pragma once
#include <atomic>
#include <cstddef>
#include <vector>

#include "pc/SoundEvent.h"

class EventQueue {
public:
    explicit EventQueue(std::size_t capacity) : ring_(capacity + 1) {}

    // Producer side. False when the ring is full (the event is dropped).
    bool Push(const SoundEvent& e) {
        std::size_t tail = tail_.load(std::memory_order_relaxed);
        std::size_t next = Next(tail);
        if (next == head_.load(std::memory_order_acquire)) return false;
        ring_[tail] = e;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side.
    const SoundEvent* Front() const {
        std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return nullptr;
        return &ring_[head];
    }
    void PopFront() {
        head_.store(Next(head_.load(std::memory_order_relaxed)), std::memory_order_release);
    }

private:
    std::size_t Next(std::size_t i) const { return i + 1 == ring_.size() ? 0 : i + 1; }

    std::vector<SoundEvent> ring_;
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};
