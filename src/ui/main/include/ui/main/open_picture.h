// Opening a picture that carries its recipe, so that the drawing goes on
// where it stopped. The file is read and checked whole before the window
// changes: a file that cannot be opened leaves the window exactly as it was.
#pragma once

#include <QImage>
#include <QString>

#include "canvas/canvas.h"
#include "engine/recipe.h"
#include "engine/result.h"
#include "platform/system_file.h"

class QMimeData;
class QUrl;

namespace kresmar {

struct PictureToOpen {
  Recipe recipe;  // holds the state at the save
  QImage image;   // the picture's own pixels, the size of its drawing area
};

// A picture the window has read and made ready for its canvas, kept so
// until the window takes it on.
struct PictureToShow {
  QString fileName;  // as the messages name it
  Recipe recipe;
  PictureLayers layers;
};

// The picture, or why the file was refused: in Czech, for the user.
using PictureOpenResult = Result<PictureToOpen, QString>;

// Reads the PNG file of this name and its recipe, and checks that the window
// can go on from it: a regular file, a PNG with a recipe this program reads,
// the state at the save in it, a picture size the canvas takes and the same
// size as the picture's own. The reason names what is wrong, with the recipe
// reader's own words where it refused.
// The name is taken as the system gives it (platform/system_file.h).
PictureOpenResult ReadPictureToOpen(const FileName& fileName);
PictureOpenResult ReadPictureToOpen(const QString& fileName);

// The name of the local file a URL stands for, as the system has it (also
// a name that is no UTF-8, on POSIX systems).
FileName LocalFileOfUrl(const QUrl& url);

// The file a drag brings when it is one regular local file that begins as a
// PNG file; empty for anything else, which the window refuses.
FileName PictureFileOfDrag(const QMimeData* data);

// Whether a drag brings files (rather than text for a box).
bool DragBringsFiles(const QMimeData* data);

// The one-line note shown after opening a picture whose recipe says that a
// setting changed while it was drawn.
QString ChangedPictureNote();

}  // namespace kresmar
