// Compiled with -mavx512f; PerfectPlay::WidestKernel picks it only when the processor has it.
#include "turnkernel.h"

#define TURN_KERNEL PlayTurnAvx512
#define VECTOR_BYTES 64
#include "turnkernel.inc"
