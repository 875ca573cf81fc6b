/*
 * Works out in bytes what a picture or a density render needs and words the refusal when that is
 * over the limit the caller passes in. The size functions return an empty optional for a size they
 * cannot give, and MemoryProblem turns that into a message of its own, so callers need not test
 * for it first.
 */
#include "render/memory_limit.h"

#include <cstdio>
#include <limits>

#include "platform/machine.h"
#include "render/density.h"

namespace kresmar {

std::uint64_t RenderMemoryLimit() {
  const auto physical = PhysicalMemory();
  if (!physical) return 4ULL << 30;
  // Dividing first keeps the product within 64 bits; the remainder it drops costs less than 3
  // bytes.
  return *physical / 4 * 3;
}

std::string MemoryText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1ULL << 20;
  constexpr std::uint64_t kGiB = 1ULL << 30;
  char text[64];
  if (bytes < kGiB) {
    // Rounded up to whole MiB: 1 byte reads as "1 MiB", 0 as "0 MiB".
    std::snprintf(text, sizeof text, "%llu MiB",
                  static_cast<unsigned long long>((bytes + kMiB - 1) / kMiB));
    return text;
  }
  // Tenths of a GiB, rounded up, with a decimal comma.
  const std::uint64_t tenths = (bytes / (kGiB / 1024) * 10 + 1023) / 1024;
  // 2.5 GiB is 2560 MiB: (25600 + 1023) / 1024 gives 25 tenths, split here into "2,5".
  std::snprintf(text, sizeof text, "%llu,%llu GiB", static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

std::optional<std::uint64_t> PictureBytes(int width, int height, int bytesPerPixel) {
  if (width < 1 || height < 1 || bytesPerPixel < 1) return std::nullopt;
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) *
                              static_cast<std::uint64_t>(height) *
                              static_cast<std::uint64_t>(bytesPerPixel);
  // Half of size_t's range is the most that a signed size of the same width can hold.
  if (bytes > std::numeric_limits<std::size_t>::max() / 2) return std::nullopt;
  return bytes;
}

std::optional<std::uint64_t> DensityRenderBytes(int width, int height, int supersample) {
  const auto buffer = DensityBuffer::BytesFor(width, height, supersample);
  // 8 bytes a pixel at 16 bits, 4 more for the 8-bit copy.
  const auto pictures = PictureBytes(width, height, 12);
  if (!buffer || !pictures) return std::nullopt;
  return *buffer + *pictures;
}

Result<void> MemoryProblem(const std::string& what, std::optional<std::uint64_t> needed,
                           std::uint64_t limit) {
  if (!needed) return Unexpected(what + " potřebuje víc paměti, než lze adresovat.");
  // Exactly the limit still passes. A limit of 0 never succeeds, not even for 0 bytes.
  if (limit != 0 && *needed <= limit) return {};
  if (limit == 0) {
    return Unexpected(what + " potřebuje " + MemoryText(*needed) + " paměti a systém ji nedal.");
  }
  return Unexpected(what + " potřebuje " + MemoryText(*needed) +
                    " paměti; kreslení smí zabrat nejvýše " + MemoryText(limit) + ".");
}

Result<void> DensityMemoryProblem(int width, int height, int supersample, std::uint64_t limit) {
  return MemoryProblem("Hustotní kreslení obrázku " + std::to_string(width) + " × " +
                           std::to_string(height) + " bodů s převzorkováním " +
                           std::to_string(supersample),
                       DensityRenderBytes(width, height, supersample), limit);
}

}  // namespace kresmar
