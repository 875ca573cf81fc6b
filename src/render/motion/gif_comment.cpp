#include "gif_comment.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace kresmar {

bool CopyGifWithComment(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::string& text) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  char head[13];
  if (!in.read(head, sizeof head) || !out.write(head, sizeof head)) return false;
  // The packed field's top bit says whether a global colour table follows,
  // its low three bits how large it is.
  const unsigned packed = static_cast<unsigned char>(head[10]);
  std::size_t table = (packed & 0x80) != 0 ? 3u << ((packed & 7) + 1) : 0;
  std::vector<char> buffer(1 << 16);
  while (table > 0) {
    const std::size_t part = std::min(table, buffer.size());
    if (!in.read(buffer.data(), static_cast<std::streamsize>(part)) ||
        !out.write(buffer.data(), static_cast<std::streamsize>(part))) {
      return false;
    }
    table -= part;
  }
  // The comment in sub-blocks of at most 255 bytes, each after its length.
  out.put('\x21').put('\xFE');
  for (std::size_t at = 0; at < text.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(255, text.size() - at);
    out.put(static_cast<char>(length))
        .write(text.data() + at, static_cast<std::streamsize>(length));
  }
  out.put('\0');
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    if (!out.write(buffer.data(), in.gcount())) return false;
  }
  if (in.bad()) return false;
  out.close();
  return !out.fail();
}

}  // namespace kresmar
