// The row converters' loops built with -mavx2 for this file only, used only when the CPU reports
// AVX2.
#include "graphics/RowConverters.h"

#if defined(__AVX2__)
#include "graphics/RowConverterLoops.h"

namespace quarn {

// Constant data: asking for the table runs no instruction of this file's set.
constexpr RowConverterKernels kAvx2RowConverters = MakeRowConverters("avx2");

const RowConverterKernels* Avx2RowConverters() { return &kAvx2RowConverters; }

}  // namespace quarn

#else

namespace quarn {
const RowConverterKernels* Avx2RowConverters() { return nullptr; }
}  // namespace quarn

#endif
