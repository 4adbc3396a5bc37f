// SPDX-License-Identifier: GPL-2.0-or-later
// A recording played into a machine: its settings as the machine's options, and its keyboard
// bytes reaching port 0x60 at their machine times, each scheduled when the one before arrives.
#pragma once
#include "pc/Machine.h"
#include "record/Recording.h"

MachineOptions ReplayMachineOptions(const Recording& r);

class ReplayFeed {
public:
    // Starts feeding; the feed must live as long as the machine runs.
    ReplayFeed(Machine& m, const Recording& r);
    ReplayFeed(const ReplayFeed&) = delete;
    ReplayFeed& operator=(const ReplayFeed&) = delete;

private:
    void ScheduleNext();

    Machine& machine_;
    KeyCursor cursor_;
};

// Passes the sound events on, keeping their digest.
class DigestingSink final : public SoundSink {
public:
    explicit DigestingSink(SoundSink& next) : next_(next) {}
    void Emit(const SoundEvent& e) override {
        digest_.Add(e);
        next_.Emit(e);
    }
    const SoundDigest& Digest() const { return digest_; }

private:
    SoundSink& next_;
    SoundDigest digest_;
};

// Keeps every byte that reaches the port, and the PC's settings, as a recording in the making.
class Recorder {
public:
    Recorder(Machine& m, std::string program);
    // The recording as it ends now, with `how` and `code`, the sound having been `sound`.
    Recording Finish(EndKind how, int code, const SoundDigest& sound) const;

private:
    Machine& machine_;
    Recording header_;
    KeyLog keys_;
};

// The end a machine has reached now.
RecordedEnd EndNow(Machine& m, EndKind how, int code, const SoundDigest& sound);
