// Whether the solver sweeps rows in packets of four with SSE2: the schedule
// packs the rows of a level for them, and the sweeps run them.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#define HALVEX_SOLVER_PACKETS 1
#else
#define HALVEX_SOLVER_PACKETS 0
#endif
