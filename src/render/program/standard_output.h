// A picture written to standard output.
#pragma once

#include <QByteArray>
#include <QImage>

#include "canvas/picture_file.h"

namespace kresmar {

// The picture on standard output, which must not be a terminal.
PictureResult WriteToStandardOutput(const QImage& image, PictureFormat format,
                                    const QByteArray& recipe, int dpi, int compression,
                                    unsigned threads);

}  // namespace kresmar
