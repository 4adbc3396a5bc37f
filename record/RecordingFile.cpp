// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/RecordingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include "record/RegularFile.h"

namespace {

#if defined(_WIN32)
// Keeps a recording on disk while the game runs. Create makes a temporary file beside the target,
// Begin writes and syncs the header, Append writes more and leaves the syncing to a second thread,
// and Finish joins that thread, writes the rest and closes. The file takes the target's name after
// a sync, or on Windows once closed, so an older recording stays until then. The functions here
// give both kinds of system one interface.
int OpenNew(const std::string& path) {
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int WriteSome(int fd, const char* data, std::size_t n) {
    return _write(fd, data, static_cast<unsigned>(n));
}
bool SyncToDisk(int fd) { return _commit(fd) == 0; }
void CloseFile(int fd) { _close(fd); }
int ProcessId() { return _getpid(); }
#else
// O_EXCL fails with EEXIST on any existing name, a symbolic link included; Create looks for that
// code.
int OpenNew(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
}
ssize_t WriteSome(int fd, const char* data, std::size_t n) { return write(fd, data, n); }
bool SyncToDisk(int fd) { return fdatasync(fd) == 0; }
void CloseFile(int fd) { close(fd); }
int ProcessId() { return static_cast<int>(getpid()); }
#endif

std::string Folder(const std::string& path) {
    // A bare file name has an empty parent; "." gives the callers a folder they can open or join.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

// Room for a recording's likely size, taken from the disk now: the file is that long from the
// start (its tail zeros, which a reader takes for a file cut off) and cut to what it holds at
// the end.
bool Reserve(int fd, const std::string& folder) {
#if !defined(_WIN32)
    (void)folder;
    // posix_fallocate returns its error and does not set errno, so it is copied there for the
    // caller's message.
    int failed = posix_fallocate(fd, 0, static_cast<off_t>(LikelyRecordingBytes));
    if (failed == 0) return true;
    errno = failed;
    return false;
#else
    (void)fd;
    std::error_code failed;
    auto space = std::filesystem::space(folder, failed);
    // Only asks for the free space and takes none; if the question itself fails, the recording
    // goes ahead.
    if (failed || space.available >= LikelyRecordingBytes) return true;
    errno = ENOSPC;
    return false;
#endif
}

// A new name is kept in the folder, not in the file, so the folder needs its own sync to hold it
// through a power loss. Failures are not reported.
void SyncFolder(const std::string& folder) {
#if !defined(_WIN32)
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
#else
    (void)folder;
#endif
}

}  // namespace

std::unique_ptr<RecordingJournal> RecordingJournal::Create(const std::string& path,
                                                           std::string& error) {
    if (path.empty()) {
        error = "an empty name is no file";
        return nullptr;
    }
    bool exists = false;
    // Asked before any file is made, and again in TakeName, since the path can change during the
    // game.
    if (std::string kind = NotRegularKind(path, exists); exists && !kind.empty()) {
        error = path + ": " + kind + "; a recording replaces only a regular file";
        return nullptr;
    }
    std::string folder = Folder(path);
    // A short name of its own, whatever the length of the recording's.
    std::string temp =
        (std::filesystem::path(folder) / (".vorngame-" + std::to_string(ProcessId()) + ".partial"))
            .string();
    int fd = OpenNew(temp);
    if (fd < 0 && errno == EEXIST) {  // left by an earlier process of this number
        std::remove(temp.c_str());
        fd = OpenNew(temp);
    }
    if (fd < 0) {
        error = path + ": cannot be written in " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!Reserve(fd, folder)) {
        // The message is built before closing and removing, which may change errno.
        error = path + ": no room for a recording in " + folder + " (" +
                std::to_string(LikelyRecordingBytes >> 10) + " KiB): " + std::strerror(errno);
        CloseFile(fd);
        std::remove(temp.c_str());
        return nullptr;
    }
    return std::unique_ptr<RecordingJournal>(new RecordingJournal(path, temp, fd));
}

RecordingJournal::RecordingJournal(std::string path, std::string temp, int fd)
    : path_(std::move(path)), temp_(std::move(temp)), fd_(fd) {}

// The thread is joined before the descriptor closes, because Flush syncs through it. A file that
// never took its name is removed.
RecordingJournal::~RecordingJournal() {
    StopFlushing();
    if (fd_ >= 0) CloseFile(fd_);
    if (!named_) std::remove(temp_.c_str());
}

// Callers have errno set on entry and must not hold mutex_, which is locked here. The first reason
// is the one kept.
bool RecordingJournal::Fail(const std::string& what) {
    std::string why = what + ": " + std::strerror(errno);
    std::lock_guard lock(mutex_);
    if (failure_.empty()) failure_ = why;
    return false;
}

bool RecordingJournal::Failed() {
    std::lock_guard lock(mutex_);
    return !failure_.empty();
}

bool RecordingJournal::Write(std::string_view text) {
    if (Failed() || fd_ < 0) return false;
    // One call may take fewer bytes than offered, so the loop goes on from `done`; EINTR means a
    // signal came, not a failure.
    for (std::size_t done = 0; done < text.size();) {
        auto n = WriteSome(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("cannot be written");
        done += static_cast<std::size_t>(n);
    }
    // Counts whole texts only; Finish cuts the reserved file to this length.
    size_ += text.size();
    return true;
}

void RecordingJournal::Flush() {
    for (;;) {
        Micros upTo = 0;
        {
            std::unique_lock lock(mutex_);
            due_.wait(lock, [this] { return dueUpTo_ || stopping_; });
            // Nothing due means stopping. A request still pending is served first, which Finish
            // relies on.
            if (!dueUpTo_) return;
            // Clears the request, so Append can post another during the sync, which runs without
            // the lock.
            upTo = *std::exchange(dueUpTo_, std::nullopt);
        }
        if (Failed()) continue;
        if (!SyncToDisk(fd_)) {
            Fail("cannot be written");
            continue;
        }
        if (!TakeName()) continue;
        std::lock_guard lock(mutex_);
        // Moves on only after both the sync and the name have succeeded.
        keptUpTo_ = upTo;
    }
}

void RecordingJournal::StopFlushing() {
    if (!flusher_.joinable()) return;
    {
        // Set under the lock, or the flusher could test the flag, miss the change and sleep
        // through the notice.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    due_.notify_one();
    flusher_.join();
}

bool RecordingJournal::TakeName() {
    if (named_) return true;
#if defined(_WIN32)
    // Windows renames no open file: there the name is taken as the file is closed.
    if (fd_ >= 0) return true;
#endif
    bool exists = false;
    if (std::string kind = NotRegularKind(path_, exists); exists && !kind.empty()) {
        errno = EEXIST;
        return Fail("became " + kind + " meanwhile");
    }
    std::error_code failed;
    std::filesystem::rename(temp_, path_, failed);  // replaces an older file, also on Windows
    if (failed) {
        // Fail takes its text from errno, which rename does not promise to set here.
        errno = failed.value();
        return Fail("cannot take its name");
    }
    named_ = true;
    SyncFolder(Folder(path_));
    return true;
}

// Syncs on the caller's thread and leaves the target's name alone.
bool RecordingJournal::Begin(std::string_view header) {
    return Write(header) && (SyncToDisk(fd_) || Fail("cannot be written"));
}

bool RecordingJournal::Append(std::string_view text, Micros upTo) {
    if (!Write(text)) return false;
    // The thread starts with the first Append, so SaveRecording, which calls only Begin and
    // Finish, runs without one.
    if (!flusher_.joinable()) {
        try {
            flusher_ = std::thread([this] { Flush(); });
        } catch (const std::system_error&) {  // no threads: flushed here
            if (!SyncToDisk(fd_)) return Fail("cannot be written");
            if (!TakeName()) return false;
            keptUpTo_ = upTo;
            return true;
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Posted after Write, so the sync covers the text. Replacing an older request loses
        // nothing: if 5 and then 10 are posted during one sync, the next sync covers both.
        dueUpTo_ = upTo;
    }
    due_.notify_one();
    // A failure in the flusher may show only at a later call.
    return !Failed();
}

bool RecordingJournal::Finish(std::string_view last) {
    StopFlushing();  // what was due is flushed first
    // Already closed: a further call just reports whether anything failed.
    if (fd_ < 0) return !Failed();
    bool ok = Write(last);
#if !defined(_WIN32)
    // The room taken at the start and not used goes back to the disk.
    if (ok && ftruncate(fd_, static_cast<off_t>(size_)) != 0) ok = Fail("cannot be written");
    if (ok && fsync(fd_) != 0) ok = Fail("cannot be written");
    // Its folder removed while the game went on, the file went with it.
    struct stat held {
    }, named{};
    // The path must still lead to the open file, with the same inode and device numbers.
    if (ok && named_ &&
        (fstat(fd_, &held) != 0 || stat(path_.c_str(), &named) != 0 ||
         held.st_ino != named.st_ino || held.st_dev != named.st_dev)) {
        errno = ENOENT;
        ok = Fail("taken away while the game went on");
        named_ = false;
    }
#endif
    CloseFile(fd_);
    // Marks the file closed, which lets TakeName rename it on Windows.
    fd_ = -1;
    return ok && TakeName();
}

bool SaveRecording(const std::string& path, const Recording& r, std::string& error) {
    auto journal = RecordingJournal::Create(path, error);
    if (!journal) return false;
    if (journal->Begin(FormatRecording(r)) && journal->Finish()) return true;
    error = path + ": " + journal->Failure();
    return false;
}

std::optional<Recording> LoadRecording(const std::string& path, std::string& error) {
    FileText file = ReadRegularFile(path, MaxRecordingFileBytes);
    if (file.outcome != FileText::Outcome::Read) {
        // Matches the start of ReadRegularFile's wording, so the two must change together.
        error = path + ": " +
                (file.why.starts_with("bigger") ? "too big to be a recording (" + file.why + ")"
                                                : file.why);
        return std::nullopt;
    }
    auto r = ParseRecording(file.text, error);
    if (!r) error = path + ": " + error;
    return r;
}
