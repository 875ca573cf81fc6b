// The limits and defaults of a picture file, for the programs that save one
// and the options that set them. Plain C++.
#pragma once

namespace kresmar {

// The resolution both programs write into a picture (PNG pHYs chunk, BMP
// header) unless told otherwise, in dots per inch.
inline constexpr int kPictureDpi = 96;

// The zlib level of a PNG's pixels (0: stored, 9: smallest). Level 4 took
// about 35 % less time than Qt's own choice (6) for a noisy 8192 x 8192
// picture, for a file 0.3 % larger, and saved the sparse start-up figure as
// fast and a little smaller (kresmar_png_bench, docs/performance.md).
inline constexpr int kMinPngCompression = 0;
inline constexpr int kPngCompression = 4;
inline constexpr int kMaxPngCompression = 9;

}  // namespace kresmar
