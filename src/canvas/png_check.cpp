/*
 * Walks a PNG in memory without building the picture: CheckPngForDecoding reads IHDR, works out
 * from it how long the unpacked rows must be, then inflates the IDAT chunks as one zlib stream and
 * measures what comes out. Output goes into one reused block, so memory does not grow with the
 * picture. The first problem found ends the walk with a message.
 */
#include "canvas/png_check.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace kresmar {

namespace {

std::uint32_t BigEndian(const unsigned char* bytes) {
  // Each byte is widened before its shift; as an int, a first byte of 0x80 or more would not fit
  // after << 24.
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// Bits a pixel has for a colour type and bit depth PNG allows; 0 for a
// pair it does not.
int BitsPerPixel(int colourType, int depth) {
  switch (colourType) {
    case 0:  // grey
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 ? depth : 0;
    case 3:  // palette
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 ? depth : 0;
    case 2:  // RGB
      return depth == 8 || depth == 16 ? 3 * depth : 0;
    case 4:  // grey and alpha
      return depth == 8 || depth == 16 ? 2 * depth : 0;
    case 6:  // RGBA
      return depth == 8 || depth == 16 ? 4 * depth : 0;
    default:
      return 0;
  }
}

}  // namespace

Result<void> CheckPngForDecoding(QByteArrayView png) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
  const auto size = static_cast<std::size_t>(png.size());
  // The signature, then IHDR: 13 bytes of data.
  if (size < 8 + 8 + 13 + 4 || BigEndian(bytes + 8) != 13 ||
      QByteArrayView(png.data() + 12, 4) != "IHDR") {
    return Unexpected(std::string("chybí hlavička IHDR"));
  }
  const unsigned char* header = bytes + 16;
  const std::uint32_t width = BigEndian(header);
  const std::uint32_t height = BigEndian(header + 4);
  const int bits = BitsPerPixel(header[9], header[8]);
  if (width == 0 || height == 0 || width > 0x7fffffffU || height > 0x7fffffffU || bits == 0 ||
      header[10] != 0 || header[11] != 0 || header[12] > 1) {
    return Unexpected(std::string("hlavička IHDR je neplatná"));
  }
  const bool interlaced = header[12] == 1;
  // Rounded up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
  const std::uint64_t rowBytes = (std::uint64_t{width} * bits + 7) / 8;

  // The image data inflated and dropped, block by block; each row's first
  // byte (of a picture that is not interlaced) must name a filter.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return Unexpected(std::string("není dost paměti"));
  // Frees the inflate state on every return below.
  struct Ender {
    z_stream& stream;
    ~Ender() { inflateEnd(&stream); }
  } ender{stream};
  std::vector<unsigned char> out(1 << 20);
  std::uint64_t produced = 0;
  std::uint64_t nextRow = 0;  // where the next row's filter byte is
  const std::uint64_t expected = (rowBytes + 1) * height;
  bool ended = false;
  for (std::size_t at = 8; at + 12 <= size;) {
    const std::uint32_t length = BigEndian(bytes + at);
    // Cannot wrap below zero, as the loop condition keeps at + 12 within size.
    if (length > size - at - 12) return Unexpected(std::string("soubor je zkrácený"));
    const QByteArrayView type(png.data() + at + 4, 4);
    if (type == "IEND") break;
    // The inflate state carries over between IDAT chunks, which may split the stream anywhere;
    // those after its end are skipped.
    if (type == "IDAT" && !ended) {
      stream.next_in = const_cast<unsigned char*>(bytes + at + 8);
      stream.avail_in = length;
      while (stream.avail_in > 0 && !ended) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
          return Unexpected(std::string("obrazová data nelze rozbalit"));
        }
        const std::size_t got = out.size() - stream.avail_out;
        if (!interlaced) {
          // nextRow and produced count from the start of the whole output, so rows may straddle
          // blocks. With 4 bytes a row and a first block of 6, offsets 0 and 4 are checked; the
          // next block finds row 8 at index 8 - 6 = 2.
          for (; nextRow < produced + got && nextRow < expected; nextRow += rowBytes + 1) {
            if (out[static_cast<std::size_t>(nextRow - produced)] > 4) {
              return Unexpected(std::string("řádek obrázku má neznámý filtr"));
            }
          }
        }
        produced += got;
        ended = status == Z_STREAM_END;
        // No progress was possible, so trying again with the same input would loop forever.
        if (status == Z_BUF_ERROR && got == 0) break;
      }
    }
    at += std::size_t{length} + 12;
  }
  // An interlaced picture is laid out in passes, so expected does not fit it and only the stream's
  // end is required.
  if (!ended || (!interlaced && produced < expected)) {
    return Unexpected(std::string("obrazová data jsou neúplná"));
  }
  return {};
}

}  // namespace kresmar
