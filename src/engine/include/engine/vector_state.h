// The upper halves of the processor's wide vector registers.
//
// Code built for AVX (Qt's image fills, for one) may return with the upper
// halves of the 256-bit registers still in use. The engine is built for
// SSE2, and on some processors every SSE instruction then pays for keeping
// those halves: a render pass run after an image fill was measured at
// about 2.5 times its time (bench/vector_state_bench.cpp). The halves are
// cleared before the passes begin; a library call built for AVX clears
// them as it returns, which is why the slowdown came and went with what
// the tables already held.
#pragma once

namespace kresmar {

// Clears the upper halves where the processor has them (x86 with AVX);
// elsewhere it does nothing. It changes no value a program can see.
void ClearUpperVectorHalves();

}  // namespace kresmar
