// The span loops with AVX2 (not written yet).
#include "soft3d/Span.h"

namespace quarn::soft3d {
const SpanKernels* Avx2SpanKernels() { return nullptr; }
}  // namespace quarn::soft3d
