// SPDX-License-Identifier: GPL-2.0-or-later
// The local calendar time of a moment, thread-safe.
#pragma once
#include <ctime>

namespace host {

inline std::tm LocalTime(std::time_t moment) {
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &moment);  // Windows' C library has the call under this name
#else
    localtime_r(&moment, &local);
#endif
    return local;
}

}  // namespace host
