// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/OutputWriter.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#endif
#include <unistd.h>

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

// Writes all of text; 0, or the error that stopped it with `written` bytes done.
int WriteAll(int fd, const std::string& text, std::size_t& written) {
    written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

// A last line on standard error that must not wait: written only if the stream takes it now.
void SayIfReady(const std::string& line) {
#if defined(_WIN32)
    // Windows cannot ask a pipe whether it would take a write now; a file always does.
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(STDERR_FILENO))) == FILE_TYPE_DISK) {
#else
    pollfd ready{STDERR_FILENO, POLLOUT, 0};
    if (poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT)) {
#endif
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
            int error = WriteAll(Descriptors[s], text, written);
            lock.lock();
            st.writing = 0;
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
    state_->idle.wait_for(lock, std::chrono::microseconds(OutputFlushPatience),
                          [&] { return state_->Idle(); });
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
