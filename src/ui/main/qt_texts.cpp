/*
 * Puts Qt's own texts into Czech, using a translation file from the given folder.
 */
#include "ui/main/qt_texts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace kresmar {

// Qt keeps only a pointer, so the translator must outlive its use.
bool InstallCzechQtTexts(QTranslator& translator, const QString& folder) {
  if (!translator.load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"),
                       QStringLiteral("_"), folder)) {
    return false;
  }
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace kresmar
