// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/ShortSlices.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace host {

#if defined(__linux__)
namespace {

// In nanoseconds: half a millisecond.
constexpr std::uint64_t ShortSliceNs = 500000;

// The kernel's sched_attr, first version.
struct ScheduleAttributes {
    // Tells the kernel which layout it is given: 48 bytes here.
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime, deadline, period;
};

}  // namespace

// The thread id 0 in the call means the calling thread. The result is ignored, so a refusal leaves
// its scheduling unchanged.
void AskForShortSlices() {
    ScheduleAttributes a{};
    a.size = sizeof a;
    a.policy = SCHED_OTHER;
    // The call sets the nice value too; left at zero it would replace the current one.
    a.nice = getpriority(PRIO_PROCESS, 0);  // kept as it is
    a.runtime = ShortSliceNs;
    syscall(SYS_sched_setattr, 0, &a, 0);
}
#else
void AskForShortSlices() {}
#endif

}  // namespace host
