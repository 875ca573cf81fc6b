#include <QImageWriter>
#include <QSaveFile>

#include "canvas/canvas.h"

namespace kresmar {

namespace {

// A Czech sentence for the user, with the system's own words after it.
QString Reason(const QString& what, const QString& detail) {
  return detail.isEmpty() ? what + QLatin1Char('.')
                          : QStringLiteral("%1: %2").arg(what, detail);
}

}  // namespace

CanvasResult Canvas::SaveAsBmp(const QString& fileName) const {
  // The picture goes to a temporary file next to the target, which replaces
  // the target only once it is complete: a failed save keeps an existing
  // file as it was. QImageWriter ignores the result of its last flush, so
  // the flush and the file's error state are checked here.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    return {false, Reason(QStringLiteral("Soubor nelze otevřít pro zápis"),
                          file.errorString())};
  }
  QImageWriter writer(&file, QByteArrayLiteral("BMP"));
  if (!writer.write(persistent_) || !file.flush() ||
      file.error() != QFileDevice::NoError) {
    const QString detail = file.error() != QFileDevice::NoError ? file.errorString()
                                                                : writer.errorString();
    file.cancelWriting();
    return {false, Reason(QStringLiteral("Zápis do souboru selhal"), detail)};
  }
  if (!file.commit()) {
    return {false, Reason(QStringLiteral("Soubor nelze dokončit"), file.errorString())};
  }
  return {};
}

}  // namespace kresmar
