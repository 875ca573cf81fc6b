/*
 * Builds a PNG chunk in memory as big-endian length, type, data and a CRC that PngChunk takes from
 * Crc32.
 */
#include "canvas/png_chunk.h"

#include <zlib.h>

namespace kresmar {

namespace {

void PutBigEndian(std::vector<unsigned char>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<unsigned char>(value >> shift));
  }
}

}  // namespace

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc) {
  // zlib answers a null pointer with its initial value, which would lose the running crc.
  if (size == 0) return crc;
  return static_cast<std::uint32_t>(
      crc32_z(crc, static_cast<const Bytef*>(data), static_cast<z_size_t>(size)));
}

std::vector<unsigned char> PngChunk(const char* type, const void* data, std::size_t size) {
  std::vector<unsigned char> chunk;
  chunk.reserve(size + 12);
  PutBigEndian(chunk, static_cast<std::uint32_t>(size));
  chunk.insert(chunk.end(), type, type + 4);
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (size > 0) chunk.insert(chunk.end(), bytes, bytes + size);
  // The CRC covers type and data but not the length, hence the 4 bytes skipped.
  PutBigEndian(chunk, Crc32(chunk.data() + 4, size + 4));
  return chunk;
}

}  // namespace kresmar
