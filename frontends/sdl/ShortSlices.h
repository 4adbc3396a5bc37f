// SPDX-License-Identifier: GPL-2.0-or-later
// Asks the scheduler to run the calling thread as soon as its sleep ends, also on a machine
// whose every core is busy: a short time slice, which Linux's fair scheduler honours from 6.12
// on. Elsewhere, or when refused, nothing changes.
#pragma once

namespace host {

void AskForShortSlices();

}  // namespace host
