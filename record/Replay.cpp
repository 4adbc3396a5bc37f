// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/Replay.h"

// Links a machine and a recording both ways. For a replay the recorded settings become machine
// options, and ReplayFeed schedules one key byte at a time, the arrival of each asking for the
// next. For a recording, Recorder watches the key bytes and gives out text: Begin first, then a
// Mark at a time, then End. EndNow describes the state reached for marks, ends and comparisons
// alike.
MachineOptions ReplayMachineOptions(const Recording& r) {
    MachineOptions o;
    o.fmCard = r.settings.soundCard;
    o.periodDrawing = r.settings.periodDrawing;
    o.startTimeOfDay = r.settings.timeOfDay;
    return o;
}

ReplayFeed::ReplayFeed(Machine& m, const Recording& r) : machine_(m), cursor_(r.keys) {
    ScheduleNext();
}

void ReplayFeed::ScheduleNext() {
    auto next = cursor_.Next();
    if (!next) return;
    machine_.ArriveKeyByte(next->byte, next->at, [this] { ScheduleNext(); });
}

Recorder::Recorder(Machine& m, std::string program) : machine_(m) {
    header_.program = std::move(program);
    const MachineOptions& o = m.Options();
    header_.settings = {o.fmCard, o.periodDrawing, o.startTimeOfDay};
    m.WatchKeyBytes([this](Micros at, std::uint8_t byte) { keys_.Add(at, byte); });
}

std::string Recorder::Begin() { return text_.Header(header_); }

std::string Recorder::Mark(const SoundDigest& sound) {
    std::vector<KeyLine> lines = keys_.TakeNew();
    RecordedEnd now = EndNow(machine_, EndKind::Cut, 0, sound);
    // Taken is asked after TakeNew, so the mark's count includes the lines written just before it.
    marks_.push_back({keys_.Taken(), now.time, now.screen, now.sound});
    return text_.Block(lines, marks_.back());
}

std::string Recorder::End(EndKind how, int code, const SoundDigest& sound) {
    return text_.End(keys_.TakeNew(), EndNow(machine_, how, code, sound));
}

Recording Recorder::Finish(EndKind how, int code, const SoundDigest& sound) const {
    Recording r = header_;
    r.keys = keys_.Lines();
    r.marks = marks_;
    r.end = EndNow(machine_, how, code, sound);
    return r;
}

RecordedEnd EndNow(Machine& m, EndKind how, int code, const SoundDigest& sound) {
    return AsKept({how, code, m.Now(), ScreenDigest(m.Screen()), sound.Count(), sound.Value()});
}

bool AtRecordedStop(Machine& m, const RecordedEnd& end, const SoundDigest& sound) {
    // Passing the recorded `how` has a cut's live digests shortened like the recorded ones.
    return EndNow(m, end.how, end.code, sound) == end;
}
