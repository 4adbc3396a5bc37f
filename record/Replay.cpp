// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/Replay.h"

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

Recording Recorder::Finish(EndKind how, int code, const SoundDigest& sound) const {
    Recording r = header_;
    r.keys = keys_.Lines();
    r.end = EndNow(machine_, how, code, sound);
    return r;
}

RecordedEnd EndNow(Machine& m, EndKind how, int code, const SoundDigest& sound) {
    return {how, code, m.Now(), ScreenDigest(m.Screen()), sound.Count(), sound.Value()};
}
