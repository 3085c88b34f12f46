// Compiled with -mavx2; PerfectPlay::WidestKernel picks it only when the processor has it.
#include "turnkernel.h"

#define TURN_KERNEL PlayTurnAvx2
#define VECTOR_BYTES 32
#include "turnkernel.inc"
