#include "canvas/canvas.h"
#include "canvas/picture_file.h"

namespace kresmar {

CanvasResult Canvas::SaveAsBmp(const QString& fileName) const {
  const PictureResult result = SavePicture(persistent_, fileName, PictureFormat::Bmp);
  return {result.ok, result.reason};
}

}  // namespace kresmar
