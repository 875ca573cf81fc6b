// A PNG of an RGB picture compressed on several threads, for pictures
// that take longer to save than to draw.
//
// The rows are cut into strips of a fixed height; each strip is filtered
// and compressed on its own (zlib's raw deflate, ended with a sync flush so
// that the strips follow each other as one stream) and carries its own IDAT
// chunk. The strips do not depend on the number of threads, so the file is
// the same, byte for byte, whatever that number.
#pragma once

#include <QIODevice>
#include <QImage>

#include "engine/result.h"

namespace kresmar {

// Writes `image` (Format_RGB32, or Format_RGBX64 for 16 bits a channel) to
// `out` as an RGB PNG of 8 or 16 bits a channel with the
// resolution `dotsPerMetre` on both axes, its pixels compressed at zlib
// `level` (0 to 9) on up to `threads` threads. Refused for an image of
// another format, and failed when a write to the device fails or memory runs
// out (a worker's strip is encoded again on the writer's thread first).
enum class StripPngError { Format, Device, Memory };
Result<void, StripPngError> WriteStripPng(QIODevice& out, const QImage& image, int dotsPerMetre,
                                          int level, unsigned threads);

}  // namespace kresmar
