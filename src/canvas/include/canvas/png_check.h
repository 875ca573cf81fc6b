// A PNG checked before Qt's reader decodes it. libpng reports what it
// cannot decode on standard error itself, before the reader fails: a
// picture whose header, image data or filters are damaged (with their
// checksums right) is told here instead, in one line of the program's own.
#pragma once

#include <QByteArrayView>
#include <string>

#include "engine/result.h"

namespace kresmar {

// A success when the PNG's chunks, header and image data decode; else
// what is damaged (Czech, lower case). Interlaced pictures are checked up
// to their image data's compression.
Result<void> CheckPngForDecoding(QByteArrayView png);

}  // namespace kresmar
