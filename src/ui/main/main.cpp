#include <QApplication>
#include <QFont>

#include "ui/main/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kresmar"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kresmar"));
  QApplication::setDesktopFileName(QStringLiteral("kresmar"));

  // The window is laid out in pixels for a small interface font.
  QFont font = QApplication::font();
  font.setPixelSize(11);
  QApplication::setFont(font);

  kresmar::MainWindow window;
  window.show();
  return app.exec();
}
