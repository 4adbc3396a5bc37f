// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/StopSignals.h"

#include <SDL_hints.h>
// Windows has no POSIX stop signals for a GUI program: its stops come as the window's close.
#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace host {

#if defined(_WIN32)
StopSignals::StopSignals(bool) {}
void StopSignals::Start(bool) {}
void StopSignals::Attend(bool) {}
bool StopSignals::Requested() const { return false; }
int StopSignals::Descriptor() const { return -1; }
#else
namespace {

// Ctrl+C, the system's stop, the terminal closed (or ssh gone), Ctrl+\\: all end it alike.
constexpr int Stops[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int StopExitCode = 0;  // as the close button

std::atomic<bool> attended{false}, requested{false};
int wakeRead = -1, wakeWrite = -1;
bool taking = false;  // the taker runs

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : Stops) sigaddset(&set, s);
    return set;
}

void TakeStops() {
    sigset_t set = StopSet();
    for (;;) {
        if (sigwaitinfo(&set, nullptr) < 0) continue;
        if (!attended) std::_Exit(StopExitCode);
        requested = true;
        char byte = 1;
        [[maybe_unused]] ssize_t n = write(wakeWrite, &byte, 1);
    }
}

}  // namespace

StopSignals::StopSignals(bool installed) {
    if (!installed) return;
    // SDL's own handlers would turn them into a quit event that a wait elsewhere never sees.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    // Nor is a file grown to the size limit: the write says so and the recording keeps the rest.
    sigaction(SIGXFSZ, &ignore, nullptr);
    if (wakeRead >= 0) return;  // one taker for the process
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // then they keep their usual effect
    sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    wakeRead = fds[0];
    wakeWrite = fds[1];
}

void StopSignals::Start(bool attend) {
    attended = attend;
    if (wakeRead < 0 || taking) return;
    try {
        std::thread(TakeStops).detach();
        taking = true;
    } catch (const std::system_error&) {
        // No taker: they keep their usual effect on this thread, the one SDL's threads come from.
        sigset_t set = StopSet();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        close(wakeRead);
        close(wakeWrite);
        wakeRead = wakeWrite = -1;
    }
}

void StopSignals::Attend(bool attend) { attended = attend; }

bool StopSignals::Requested() const { return requested; }

int StopSignals::Descriptor() const { return wakeRead; }
#endif

}  // namespace host
