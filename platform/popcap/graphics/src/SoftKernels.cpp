// The row loops of SoftRows.h for each instruction set; the AVX2 ones are
// compiled for that target only and chosen at run time.
#include "SoftRows.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace Sexy::soft {

namespace sse2 {
#define BV_AVX2 0
#include "SoftKernels.inc"
#undef BV_AVX2
} // namespace sse2

// clang takes the target as an attribute of every function in the block.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
#define BV_AVX2 1
#include "SoftKernels.inc"
#undef BV_AVX2
} // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const Kernels& sse2_kernels() { return sse2::kTable; }
const Kernels& avx2_kernels() { return avx2::kTable; }

} // namespace Sexy::soft
