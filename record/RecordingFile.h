// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings on disk. One is written as the game goes, as a journal: the name is checked and a
// temporary file beside it set up before the game starts; every piece is appended and flushed
// to the disk at once, and the temporary takes the name with the first piece after the header
// (the game's first seconds), so that an earlier recording there stays until the new game has
// something to keep, and whatever ends the process then leaves all but the last few seconds.
// Only a regular file is ever replaced, and read.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <condition_variable>
#include <mutex>

#include "pc/Time.h"
#include "record/Recording.h"

// What a recording of a long game is likely to take; room for it is found at the start.
inline constexpr std::size_t LikelyRecordingBytes = 1u << 20;

class RecordingJournal {
public:
    // Ready to write a recording under `path`; nothing, with `error` naming the file and why,
    // for an empty name, a name that is something other than a regular file (a folder, a FIFO, a
    // device, a socket, a symbolic link), a folder where it cannot be written, or a disk without
    // room for LikelyRecordingBytes.
    static std::unique_ptr<RecordingJournal> Create(const std::string& path, std::string& error);
    ~RecordingJournal();
    RecordingJournal(const RecordingJournal&) = delete;
    RecordingJournal& operator=(const RecordingJournal&) = delete;

    // Writes the recording's header, still under the temporary name.
    bool Begin(std::string_view header);
    // Appends `text`, which covers the game up to machine time `upTo`; a thread of the
    // journal's own flushes it to the disk (the game never waits for the disk), and the file
    // has its name from then on. After a failure nothing more is written.
    bool Append(std::string_view text, Micros upTo);
    // Writes the last piece: the file keeps only what it holds, under its name. A name taken
    // away meanwhile (its folder removed) is a failure: nothing was kept.
    bool Finish(std::string_view last = {});

    const std::string& Path() const { return path_; }
    // After Finish: what went wrong ("" when nothing), and up to when the file holds the game.
    const std::string& Failure() const { return failure_; }
    std::optional<Micros> KeptUpTo() const { return keptUpTo_; }
    // Whether the name holds the recording yet (its first piece was written).
    bool Named() const { return named_; }

private:
    RecordingJournal(std::string path, std::string temp, int fd);
    bool Fail(const std::string& what);
    bool Write(std::string_view text);
    bool TakeName();
    bool Failed();
    // The flushing thread: syncs what was appended, takes the name after the first piece.
    void Flush();
    void StopFlushing();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    std::size_t size_ = 0;
    bool named_ = false;
    std::string failure_;
    std::optional<Micros> keptUpTo_;
    std::thread flusher_;
    std::mutex mutex_;  // for the failure, what is due and what is kept
    std::condition_variable due_;
    std::optional<Micros> dueUpTo_;
    bool stopping_ = false;
};

// A recording written whole (a simulated game's): `error` names the file.
bool SaveRecording(const std::string& path, const Recording& r, std::string& error);
// Read only from a regular file of at most MaxRecordingFileBytes; `error` names the file.
std::optional<Recording> LoadRecording(const std::string& path, std::string& error);
