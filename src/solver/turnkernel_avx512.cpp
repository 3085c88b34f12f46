// Compiled with -mavx512f and called only when the processor has it (see PerfectPlay::WidestKernel).
#include "turnkernel.h"

#define TURN_KERNEL PlayTurnAvx512
#define VECTOR_BYTES 64
#include "turnkernel.inc"
