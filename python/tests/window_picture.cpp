// Saves a picture as the window saves it, for the Python module's tests:
// the main window on Qt's offscreen platform, its controls set, START
// pressed for exactly PASSES passes, then "Uložit Obrázek" as PNG.
//
//   kresmar_window_picture OUT.png PASSES [NAME=VALUE ...]
//
// NAME is a control's name: ComboN (its text, or #K for the list's entry K),
// CheckN or SliderN (its value).
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <string>

#include "ui/controls/controls.h"
#include "ui/main/main_window.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fputs("usage: kresmar_window_picture OUT.png PASSES [NAME=VALUE ...]\n", stderr);
    return 2;
  }
  kresmar::MainWindow window;
  window.show();
  for (int i = 3; i < argc; ++i) {
    const QString setting = QString::fromUtf8(argv[i]);
    const qsizetype equals = setting.indexOf(QLatin1Char('='));
    const QString name = setting.left(equals);
    const QString value = setting.mid(equals + 1);
    if (auto* combo = window.findChild<kresmar::ComboBox*>(name)) {
      combo->SetText(value.startsWith(QLatin1Char('#')) ? combo->itemText(value.mid(1).toInt() - 1)
                                                        : value);
    } else if (auto* check = window.findChild<kresmar::CheckBox*>(name)) {
      check->SetValue(value.toInt());
    } else if (auto* slider = window.findChild<kresmar::Slider*>(name)) {
      slider->SetValue(value.toInt());
    } else {
      std::fprintf(stderr, "no control %s\n", argv[i]);
      return 2;
    }
  }
  const quint64 passes = std::stoull(argv[2]);
  auto* start = window.findChild<QPushButton*>(QStringLiteral("Command1"));
  auto* stop = window.findChild<QPushButton*>(QStringLiteral("Command2"));
  const quint64 first = window.PassCount();
  // STOP inside the dispatch before the last pass.
  QTimer watcher;
  watcher.setInterval(0);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (window.PassCount() - first + 1 >= passes) {
      watcher.stop();
      stop->click();
    }
  });
  watcher.start();
  start->click();
  if (window.PassCount() - first != passes) {
    std::fprintf(stderr, "drew %llu passes\n",
                 static_cast<unsigned long long>(window.PassCount() - first));
    return 1;
  }
  const auto saved = window.SavePictureAs(QString::fromLocal8Bit(argv[1]), true);
  if (!saved) {
    std::fprintf(stderr, "%s\n", qPrintable(saved.error()));
    return 1;
  }
  return 0;
}
