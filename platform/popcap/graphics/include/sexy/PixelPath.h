#pragma once

#include <vector>

namespace Sexy {

// The pixel loops software drawing runs: the plain per-pixel loops, or the
// vectorised row loops (baseline SSE2, or AVX2 where the processor has it),
// which give the same pixels.
enum class PixelPath { Plain, Sse2, Avx2 };

// The forms this processor can run, Plain first.
std::vector<PixelPath> SupportedPixelPaths();
// The form drawing uses; by default the fastest supported one.
PixelPath GetPixelPath();
// Chooses the form drawing uses; an unsupported one is ignored.
void SetPixelPath(PixelPath path);
const char* PixelPathName(PixelPath path);

} // namespace Sexy
