// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/OutputWriter.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace host {

namespace {

constexpr int Descriptors[OutputWriter::StreamCount] = {STDOUT_FILENO, STDERR_FILENO};
constexpr const char* Names[OutputWriter::StreamCount] = {"standard output", "standard error"};

// Whether a write to fd would be taken now rather than wait for its reader.
bool TakesNow(int fd) {
#if defined(_WIN32)
    // Windows cannot ask a pipe whether it would take a write now; a file always does.
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
#else
    pollfd ready{fd, POLLOUT, 0};
    return poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT);
#endif
}

// A pipe that says it takes a write has room for a page of it.
constexpr std::size_t TakenAtOnceBytes = 4096;

// Writes all of text; 0, or the error that stopped it with `written` bytes done. Before each
// write, `before(written, mayWait)` is told how much is done and whether the write may wait for
// the stream's reader.
template <typename Before>
int WriteAll(int fd, const std::string& text, std::size_t& written, Before before) {
    written = 0;
    while (written < text.size()) {
        const bool mayWait = !TakesNow(fd);
        before(written, mayWait);
        const std::size_t part =
            mayWait ? text.size() - written : std::min(TakenAtOnceBytes, text.size() - written);
        ssize_t n = ::write(fd, text.data() + written, part);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

int WriteAll(int fd, const std::string& text, std::size_t& written) {
    return WriteAll(fd, text, written, [](std::size_t, bool) {});
}

// A last line on standard error that must not wait: written only if the stream takes it now.
void SayIfReady(const std::string& line) {
    if (TakesNow(STDERR_FILENO)) {
        std::size_t written;
        WriteAll(STDERR_FILENO, line, written);
    }
}

}  // namespace

struct OutputWriter::State {
    std::mutex mutex;
    std::condition_variable work, idle;
    std::string pending[StreamCount];
    std::uint64_t dropped[StreamCount] = {};
    bool failed[StreamCount] = {};
    std::size_t writing = 0;  // bytes handed to the stream and not yet taken by it
    Stream writingTo = Out;
    bool stalled = false;  // the stream being written does not take text now
    bool started = false;

    bool Idle() const { return writing == 0 && pending[Out].empty() && pending[Err].empty(); }

    // Called with the mutex held.
    void Queue(Stream s, std::string_view text) {
        if (failed[s] || pending[s].size() + text.size() > OutputBufferBytes) {
            dropped[s] += text.size();
            return;
        }
        pending[s].append(text);
        work.notify_one();
    }

    static void Serve(std::shared_ptr<State> state) {
        State& st = *state;
        std::unique_lock lock(st.mutex);
        for (;;) {
            st.work.wait(lock,
                         [&] { return !st.pending[Out].empty() || !st.pending[Err].empty(); });
            Stream s = st.pending[Err].empty() ? Out : Err;
            std::string text = std::move(st.pending[s]);
            st.pending[s].clear();
            st.writing = text.size();
            st.writingTo = s;
            lock.unlock();
            std::size_t written;
            int error =
                WriteAll(Descriptors[s], text, written, [&](std::size_t done, bool mayWait) {
                    std::lock_guard told(st.mutex);
                    st.writing = text.size() - done;
                    st.stalled = mayWait;
                    if (mayWait) st.idle.notify_all();
                });
            lock.lock();
            st.writing = 0;
            st.stalled = false;
            if (error != 0) {
                st.failed[s] = true;
                st.dropped[s] += text.size() - written + st.pending[s].size();
                st.pending[s].clear();
                if (s == Out)
                    st.Queue(Err, std::string("Vorngame: cannot write to ") + Names[s] + ": " +
                                      std::strerror(error) + "; its text is dropped from now on\n");
            }
            if (st.Idle()) st.idle.notify_all();
        }
    }
};

OutputWriter::OutputWriter(bool ownThread)
    : state_(std::make_shared<State>()), ownThread_(ownThread) {}

OutputWriter::~OutputWriter() {
    std::unique_lock lock(state_->mutex);
    State& st = *state_;
    // A writer that has not yet run is waited for; one held by a stream that takes nothing is
    // given a little longer, then left.
    const auto last =
        std::chrono::steady_clock::now() + std::chrono::microseconds(OutputSchedulingPatience);
    const auto patience = std::chrono::microseconds(OutputFlushPatience);
    for (;;) {
        if (!st.idle.wait_until(lock, last, [&] { return st.Idle() || st.stalled; })) break;
        if (st.Idle()) break;
        if (!st.idle.wait_for(lock, patience, [&] { return st.Idle() || !st.stalled; })) break;
        if (std::chrono::steady_clock::now() >= last) break;
    }
    std::uint64_t lost = state_->dropped[Out] + state_->pending[Out].size() +
                         (state_->writingTo == Out ? state_->writing : 0);
    // A failed stream was said when it failed.
    if (lost > 0 && !state_->failed[Out] && !state_->failed[Err])
        SayIfReady("Vorngame: standard output was not read; " + std::to_string(lost) +
                   " bytes of it were not written\n");
}

void OutputWriter::Write(Stream stream, std::string_view text) {
    if (!ownThread_) {
        std::size_t written;
        WriteAll(Descriptors[stream], std::string(text), written);
        return;
    }
    std::lock_guard lock(state_->mutex);
    if (!state_->started) {
        try {
            std::thread(State::Serve, state_).detach();
            state_->started = true;
        } catch (const std::system_error&) {
            state_->dropped[stream] += text.size();  // no thread to write it
            return;
        }
    }
    state_->Queue(stream, text);
}

}  // namespace host
