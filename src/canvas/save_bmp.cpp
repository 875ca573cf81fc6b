#include <QImageWriter>
#include <QSaveFile>

#include "canvas/canvas.h"

namespace kresmar {

CanvasResult Canvas::SaveAsBmp(const QString& fileName) const {
  // The picture goes to a temporary file next to the target, which replaces
  // the target only once it is complete: a failed save keeps an existing
  // file as it was. QImageWriter ignores the result of its last flush, so
  // the flush and the file's error state are checked here.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    const QString reason = file.errorString();
    return {false, reason.isEmpty()
                       ? QStringLiteral("Soubor nelze otevřít pro zápis.")
                       : reason};
  }
  QImageWriter writer(&file, QByteArrayLiteral("BMP"));
  if (!writer.write(persistent_) || !file.flush() ||
      file.error() != QFileDevice::NoError) {
    QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                          : writer.errorString();
    file.cancelWriting();
    if (reason.isEmpty()) reason = QStringLiteral("Zápis do souboru selhal.");
    return {false, reason};
  }
  if (!file.commit()) {
    const QString reason = file.errorString();
    return {false, reason.isEmpty()
                       ? QStringLiteral("Soubor nelze dokončit.")
                       : reason};
  }
  return {};
}

}  // namespace kresmar
