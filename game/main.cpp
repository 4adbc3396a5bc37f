// The game on the player's PC: a window, the keyboard, the speaker and the FM chip.
#include "Vorngame.h"
#include "host/HostPc.h"

int main() { return host::HostPc().Run(VorngameProgram); }
