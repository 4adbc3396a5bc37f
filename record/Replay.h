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

// Keeps every byte that reaches the port, and the PC's settings, as a recording in the making,
// and gives its text piece by piece as the game goes.
class Recorder {
public:
    Recorder(Machine& m, std::string program);
    // The recording's first piece: the PC it is made on.
    std::string Begin();
    // The key bytes since the last piece and a mark of the present, the sound having been
    // `sound`: taken where the program waits.
    std::string Mark(const SoundDigest& sound);
    // The last piece: the key bytes since the one before and the end.
    std::string End(EndKind how, int code, const SoundDigest& sound);
    // The recording as it ends now, with `how` and `code`, the sound having been `sound`.
    Recording Finish(EndKind how, int code, const SoundDigest& sound) const;
    Micros Now() const { return machine_.Now(); }

private:
    Machine& machine_;
    Recording header_;
    KeyLog keys_;
    std::vector<JournalMark> marks_;
    RecordingText text_;
};

// The end a machine has reached now (as a mark keeps it, for a cut).
RecordedEnd EndNow(Machine& m, EndKind how, int code, const SoundDigest& sound);
// Where the player's PC ended the game, or its recording stops, its replay ends too: at the
// recorded time, at the stop where the screen and the sound are as recorded (the program may
// stop more than once at one time). Whether the machine stands there now.
bool AtRecordedStop(Machine& m, const RecordedEnd& end, const SoundDigest& sound);
