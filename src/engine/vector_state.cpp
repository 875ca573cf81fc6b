#include "engine/vector_state.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define KRESMAR_VECTOR_STATE_GNU 1
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#define KRESMAR_VECTOR_STATE_MSVC 1
#include <immintrin.h>
#include <intrin.h>
#endif

namespace kresmar {

namespace {

#if defined(KRESMAR_VECTOR_STATE_GNU)

// VZEROUPPER is an AVX instruction: a processor or a system without AVX
// must never meet it.
bool HasAvx() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}

__attribute__((target("avx"))) void ZeroUpper() { __builtin_ia32_vzeroupper(); }

#elif defined(KRESMAR_VECTOR_STATE_MSVC)

bool HasAvx() {
  static const bool has = [] {
    int info[4];
    __cpuid(info, 1);
    const bool avx = (info[2] & (1 << 28)) != 0;
    const bool osSaves = (info[2] & (1 << 27)) != 0;
    // The system must save the vector registers' upper halves (XCR0 bits
    // 1 and 2).
    return avx && osSaves && (_xgetbv(0) & 6) == 6;
  }();
  return has;
}

void ZeroUpper() { _mm256_zeroupper(); }

#endif

}  // namespace

void ClearUpperVectorHalves() {
#if defined(KRESMAR_VECTOR_STATE_GNU) || defined(KRESMAR_VECTOR_STATE_MSVC)
  if (HasAvx()) ZeroUpper();
#endif
}

}  // namespace kresmar
