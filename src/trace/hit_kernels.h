// The searches over objects in lanes, one table per instruction set; the
// tracing core's own, chosen by prepare_field.
#pragma once

#include "trace/prepared_field.h"

extern const HitKernels HIT_KERNELS_SCALAR;  // hit_lanes.cpp
#if defined(__x86_64__)
extern const HitKernels HIT_KERNELS_SSE2;  // hit_lanes.cpp
extern const HitKernels HIT_KERNELS_AVX2;  // hit_lanes_avx2.cpp, for processors with AVX2 only
#endif
