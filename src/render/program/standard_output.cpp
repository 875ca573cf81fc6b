/*
 * Sends a picture through a QFile opened on the descriptor of stdout, past the buffer of stdio.
 */
#include "standard_output.h"

#include <QFile>
#include <cstdio>

#include "terminal.h"

#ifdef _WIN32
#include <fcntl.h>
#endif

namespace kresmar {

PictureResult WriteToStandardOutput(const QImage& image, PictureFormat format,
                                    const QByteArray& recipe, int dpi, int compression,
                                    unsigned threads) {
#ifdef _WIN32
  // In text mode Windows would write each 0x0A byte of the picture as 0x0D 0x0A.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Text still buffered in stdout would otherwise land after the picture's bytes.
  std::fflush(stdout);
  QFile out;
  if (!out.open(KRESMAR_FILENO(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return Unexpected(out.errorString());
  }
  return WritePicture(out, image, format, recipe, dpi, compression, threads);
}

}  // namespace kresmar
