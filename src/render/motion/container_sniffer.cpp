#include "render/container_sniffer.h"

namespace kresmar {

Container SniffContainer(std::string_view head) {
  if (head.starts_with("\x89PNG\r\n\x1A\n")) return Container::Png;
  // An ISO media file opens with the size of its first box, then "ftyp".
  if (head.size() >= 8 && head.substr(4, 4) == "ftyp") return Container::Mp4;
  // Matroska's EBML header, which WebM uses.
  if (head.starts_with("\x1A\x45\xDF\xA3")) return Container::WebM;
  if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return Container::Gif;
  return Container::Other;
}

}  // namespace kresmar
