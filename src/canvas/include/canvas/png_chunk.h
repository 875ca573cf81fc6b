// PNG chunks as both PNG writers build them (the strip encoder and the
// recipe chunk put into Qt's output), with zlib's CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kresmar {

// CRC-32 as PNG chunks and zlib use it; `crc` continues an earlier sum.
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

// A whole chunk: length, the four letters of `type`, the data and the
// CRC-32 of type and data.
std::vector<unsigned char> PngChunk(const char* type, const void* data, std::size_t size);

}  // namespace kresmar
