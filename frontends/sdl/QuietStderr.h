// SPDX-License-Identifier: GPL-2.0-or-later
// Silences standard error while SDL probes video and audio drivers: the system's sound and
// display libraries print their own complaints there, and the host reports one line itself.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace host {

#if defined(_WIN32)
inline constexpr char NullDevice[] = "NUL";
#else
inline constexpr char NullDevice[] = "/dev/null";
#endif

class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open(NullDevice, O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

}  // namespace host
