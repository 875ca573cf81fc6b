#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/main/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kresmar"));
  QApplication::setDesktopFileName(QStringLiteral("kresmar"));

  // The platform's own buttons and dialogs speak the user's language.
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslator);
  }

  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/kresmar-%1.png").arg(size), QSize(size, size));
  }
  QApplication::setWindowIcon(icon);

  // The window is laid out in pixels for a small interface font.
  QFont font = QApplication::font();
  font.setPixelSize(11);
  QApplication::setFont(font);

  kresmar::MainWindow window;
  window.show();
  return app.exec();
}
