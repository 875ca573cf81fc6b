// The limits and defaults of kresmar-render's options and of what it draws,
// in one place: the options check against them and --help, the manual page
// and the messages are written from them. Plain C++.
#pragma once

#include <cstdint>

namespace kresmar {

// The most threads --threads takes.
inline constexpr unsigned kMaxRenderThreads = 1024;

// The highest resolution --dpi takes, in dots per inch.
inline constexpr int kMaxDpi = 100000;
// The resolution a --print without --dpi is drawn at.
inline constexpr int kDefaultPrintDpi = 300;

// The seed of the random sequence when neither an option nor a recipe
// gives one.
inline constexpr std::uint64_t kDefaultRenderSeed = 1;

// The longest cycle the renderer draws without --passes.
inline constexpr std::uint64_t kCycleLimit = 100'000'000;

// The most passes a picture (or a frame) works out one by one unless
// --work-limit gives another bound: about ten minutes on one core.
inline constexpr std::uint64_t kDefaultWorkLimit = 20'000'000'000;

// The most passes a render takes in all, so that the random sequence's
// count of numbers drawn stays within 64 bits.
inline constexpr std::uint64_t kMaxDensityPasses = 1ULL << 60;

// The longest side of a --print page, in mm (a kilometre).
inline constexpr double kMaxPrintSideMm = 1e6;

// A print's margin without --margin, in mm.
inline constexpr double kDefaultMargin = 10;

// The most figures --explore keeps, and the most tiles a row of --grid has.
inline constexpr std::uint64_t kMaxExploreFigures = 10000;
inline constexpr std::uint64_t kMaxGridRow = 31;
// Passes of every figure of an exploration without --passes.
inline constexpr std::uint64_t kDefaultExplorePasses = 1'000'000;

// An animation's frames; frame numbers go into names through a
// printf-style %d.
inline constexpr std::uint32_t kDefaultFrames = 60;
inline constexpr std::uint32_t kMaxFrames = 1'000'000;

// A video's frames per second and quality.
inline constexpr int kDefaultFps = 30;
inline constexpr int kMaxFps = 240;
inline constexpr int kMinQuality = 0;
inline constexpr int kDefaultQuality = 75;
inline constexpr int kMaxQuality = 100;

}  // namespace kresmar
