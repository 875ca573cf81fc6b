// Measures the render loop in the real main window on the offscreen
// platform against a loop that only dispatches events, in the same run and
// with the same window shown, and how often the canvas is repainted while
// drawing.
//
//   kresmar_ui_bench [passes]
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "canvas/canvas.h"
#include "ui/controls/controls.h"
#include "ui/main/main_window.h"

namespace {

struct LoopFigures {
  double passesPerSecond = 0;
  double paintsPerSecond = 0;
};

// Runs the render loop from START until `passes` passes are drawn.
LoopFigures MeasureRenderLoop(kresmar::MainWindow& window, quint64 passes) {
  auto* start = window.findChild<QPushButton*>(QStringLiteral("Command1"));
  auto* stop = window.findChild<QPushButton*>(QStringLiteral("Command2"));
  const quint64 first = window.PassCount();
  const quint64 paintsBefore = window.DrawingCanvas()->PaintCount();
  QTimer watcher;
  watcher.setInterval(0);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (window.PassCount() - first + 1 >= passes) stop->click();
  });
  watcher.start();
  QElapsedTimer clock;
  clock.start();
  start->click();  // returns when the loop has ended
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  watcher.stop();
  LoopFigures figures;
  figures.passesPerSecond = static_cast<double>(window.PassCount() - first) / seconds;
  figures.paintsPerSecond =
      static_cast<double>(window.DrawingCanvas()->PaintCount() - paintsBefore) / seconds;
  return figures;
}

// The same number of dispatches with nothing drawn, and the same watcher.
double MeasureBareDispatch(quint64 passes) {
  quint64 count = 0;
  bool stopped = false;
  QTimer watcher;
  watcher.setInterval(0);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (count + 1 >= passes) stopped = true;
  });
  watcher.start();
  QElapsedTimer clock;
  clock.start();
  while (!stopped) {
    QCoreApplication::processEvents();
    ++count;
  }
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  return static_cast<double>(count) / seconds;
}

void Report(const char* title, kresmar::MainWindow& window, quint64 passes) {
  // Warm up once, then measure both loops twice, alternating.
  MeasureRenderLoop(window, passes / 10);
  double bare = 0;
  LoopFigures loop;
  for (int round = 0; round < 2; ++round) {
    bare += MeasureBareDispatch(passes) / 2;
    const LoopFigures figures = MeasureRenderLoop(window, passes);
    loop.passesPerSecond += figures.passesPerSecond / 2;
    loop.paintsPerSecond += figures.paintsPerSecond / 2;
  }
  std::printf("%s\n", title);
  std::printf("  bare dispatch      %12.0f passes/s\n", bare);
  std::printf("  render loop        %12.0f passes/s\n", loop.passesPerSecond);
  std::printf("  ratio loop / bare  %12.3f\n", loop.passesPerSecond / bare);
  std::printf("  canvas repaints    %12.1f per second while drawing\n",
              loop.paintsPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const quint64 passes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;

  kresmar::MainWindow window;
  window.show();
  QCoreApplication::processEvents();
  std::printf("%llu passes per measurement, platform %s\n",
              static_cast<unsigned long long>(passes),
              qPrintable(QGuiApplication::platformName()));
  Report("Canvas 640 x 480 (default settings)", window, passes);

  window.Params().PictureWidth = 4000;
  window.Params().PictureHeight = 3000;
  window.Inicializace();
  // Lay the window out for the new size and scroll the figure into view.
  window.resize(window.width() + 1, window.height());
  QCoreApplication::processEvents();
  window.findChild<kresmar::ScrollBar*>(QStringLiteral("HScroll1"))->SetValue(1750);
  window.findChild<kresmar::ScrollBar*>(QStringLiteral("VScroll1"))->SetValue(1250);
  QCoreApplication::processEvents();
  Report("Canvas 4000 x 3000, scrolled to the figure", window, passes);
  return 0;
}
