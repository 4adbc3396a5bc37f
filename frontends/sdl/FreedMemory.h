// SPDX-License-Identifier: GPL-2.0-or-later
// Memory freed inside the process handed back to the system. A flood of window-system events
// passes through megabytes of small blocks, freed as they are taken; a block still in use above
// them (an event queue's new entry) would keep all of them counted as the game's for good.
#pragma once

namespace host {

void ReturnFreedMemory();

}  // namespace host
