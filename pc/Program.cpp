// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/Program.h"

int RunProgram(Machine& machine, ProgramEntry program) {
    MachineScope scope(machine);
    try {
        program();
        return 0;  // falling off the end of the program block ends it with code 0
    } catch (const ProgramHalt& halt) {
        return halt.code;
    }
}
