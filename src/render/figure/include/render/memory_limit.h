// How much memory a render may take, and the refusal when a picture needs
// more. Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/result.h"

namespace kresmar {

// The most a render may take: three quarters of the physical memory, so
// that the machine keeps working while a large picture is drawn; 4 GiB when
// the physical memory is not known.
std::uint64_t RenderMemoryLimit();

// Bytes in the way a person reads them, in Czech: "512 MiB", "2,5 GiB".
std::string MemoryText(std::uint64_t bytes);

// The memory of a render's picture: `bytesPerPixel` per pixel. Empty when
// it would not fit the address space.
std::optional<std::uint64_t> PictureBytes(int width, int height, int bytesPerPixel);

// The memory of a density render: its buffer (density.h) and its pictures,
// 16 bits per channel and, for an 8-bit file, 8 bits per channel.
std::optional<std::uint64_t> DensityRenderBytes(int width, int height, int supersample);

// Whether a render that needs `needed` bytes (empty: more than can be
// addressed) for `what` may be made: a success when `needed` is within
// `limit`, else why not, more than `limit`. With a limit of 0 it is always
// the reason that the system did not give that much.
Result<void> MemoryProblem(const std::string& what, std::optional<std::uint64_t> needed,
                           std::uint64_t limit);

// The same for a density render of this size and supersampling.
Result<void> DensityMemoryProblem(int width, int height, int supersample, std::uint64_t limit);

}  // namespace kresmar
