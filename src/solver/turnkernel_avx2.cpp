// Compiled with -mavx2 and called only when the processor has it (see PerfectPlay::WidestKernel).
#include "turnkernel.h"

#define TURN_KERNEL PlayTurnAvx2
#define VECTOR_BYTES 32
#include "turnkernel.inc"
