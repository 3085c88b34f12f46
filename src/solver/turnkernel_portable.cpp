/*
 * Builds the turn kernel for 16-byte vectors under the name PlayTurnPortable.
 */
#include "turnkernel.h"

#define TURN_KERNEL PlayTurnPortable
#define VECTOR_BYTES 16
#include "turnkernel.inc"
