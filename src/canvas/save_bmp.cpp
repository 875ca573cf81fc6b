/*
 * Saves the picture in persistent_ as BMP or PNG through SavePicture, with a call to
 * WriteHeldPoint first in both cases.
 */
#include "canvas/canvas.h"
#include "canvas/picture_file.h"

namespace kresmar {

CanvasResult Canvas::SaveAsBmp(const QString& fileName) const {
  WriteHeldPoint();
  return SavePicture(persistent_, fileName, PictureFormat::Bmp);
}

CanvasResult Canvas::SaveAsPng(const QString& fileName, const QByteArray& recipe) const {
  WriteHeldPoint();
  return SavePicture(persistent_, fileName, PictureFormat::Png, recipe);
}

}  // namespace kresmar
