// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/FreedMemory.h"

#include <cstdlib>  // says whether the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace host {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    // Every free page, wherever it lies in the heap, not only at its top.
    malloc_trim(0);
#endif
}

}  // namespace host
