// Where the swapped image begins in the DOS build: the linker script's
// SwapStart, behind the resident part of the code segment.
#include "launcher/Swapper.h"

extern "C" uint8_t SwapStart[];

FarPtr SwapStartAddress() { return CodeAddress(SwapStart); }
