#include "canvas/canvas.h"
#include "canvas/picture_file.h"

namespace kresmar {

CanvasResult Canvas::SaveAsBmp(const QString& fileName) const {
  WriteHeldPoint();
  const PictureResult result = SavePicture(persistent_, fileName, PictureFormat::Bmp);
  return {result.ok, result.reason};
}

CanvasResult Canvas::SaveAsPng(const QString& fileName, const QByteArray& recipe) const {
  WriteHeldPoint();
  const PictureResult result = SavePicture(persistent_, fileName, PictureFormat::Png, recipe);
  return {result.ok, result.reason};
}

}  // namespace kresmar
