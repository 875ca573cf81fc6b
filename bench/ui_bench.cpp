// Measures the render loop in the real main window on the offscreen
// platform against a loop that only dispatches events, in the same run and
// with the same window shown, and how often the canvas is repainted while
// drawing.
//
// Each scenario runs one warm-up, then alternating rounds: bare dispatch,
// render loop, bare dispatch, render loop, ... Every loop round starts from
// an erased canvas. Neither loop runs a timer of its own: the bare loop
// dispatches a fixed number of times, and the render loop is stopped from
// the program's own display timer once it has drawn enough passes.
//
//   kresmar_ui_bench [passes per round] [rounds] [scenario]
//
// With a scenario number (1 to 4) only that scenario is measured, for a
// profiler.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "canvas/canvas.h"
#include "ui/controls/controls.h"
#include "ui/main/main_window.h"

namespace {

struct LoopFigures {
  double passesPerSecond = 0;
  double paintsPerSecond = 0;
};

template <typename T>
T* Find(const kresmar::MainWindow& window, const char* name) {
  T* found = window.findChild<T*>(QLatin1String(name));
  if (found == nullptr) {
    std::fprintf(stderr, "kresmar_ui_bench: no %s in the main window\n", name);
    std::exit(1);
  }
  return found;
}

// Runs the render loop from START until at least `passes` passes are drawn.
LoopFigures MeasureRenderLoop(kresmar::MainWindow& window, quint64 passes) {
  auto* start = Find<QPushButton>(window, "Command1");
  auto* stop = Find<QPushButton>(window, "Command2");
  Find<QPushButton>(window, "Command3")->click();  // ERASE
  QCoreApplication::processEvents();
  const quint64 first = window.PassCount();
  const quint64 paintsBefore = window.DrawingCanvas()->PaintCount();
  // Looked at only when the display timer fires, 60 times a second.
  const QMetaObject::Connection watch =
      QObject::connect(Find<QTimer>(window, "RefreshTimer"), &QTimer::timeout, [&] {
        if (window.PassCount() - first >= passes && stop->isEnabled()) stop->click();
      });
  QElapsedTimer clock;
  clock.start();
  start->click();  // returns when the loop has ended
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  QObject::disconnect(watch);
  LoopFigures figures;
  figures.passesPerSecond = static_cast<double>(window.PassCount() - first) / seconds;
  figures.paintsPerSecond =
      static_cast<double>(window.DrawingCanvas()->PaintCount() - paintsBefore) / seconds;
  return figures;
}

// The same number of dispatches with nothing drawn.
double MeasureBareDispatch(quint64 passes) {
  QElapsedTimer clock;
  clock.start();
  for (quint64 i = 0; i < passes; ++i) QCoreApplication::processEvents();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  return static_cast<double>(passes) / seconds;
}

struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  Spread s;
  s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.low = values.front();
  s.high = values.back();
  return s;
}

void PrintLine(const char* what, const Spread& s, const char* format, const char* unit) {
  char median[32], low[32], high[32];
  std::snprintf(median, sizeof median, format, s.median);
  std::snprintf(low, sizeof low, format, s.low);
  std::snprintf(high, sizeof high, format, s.high);
  std::printf("  %-18s median %10s   range %10s .. %-10s %s\n", what, median, low, high, unit);
}

void Report(const char* title, kresmar::MainWindow& window, quint64 passes, int rounds) {
  MeasureRenderLoop(window, passes / 10);  // warm-up
  std::vector<double> bare, loop, ratio, paints;
  for (int round = 0; round < rounds; ++round) {
    bare.push_back(MeasureBareDispatch(passes));
    const LoopFigures figures = MeasureRenderLoop(window, passes);
    loop.push_back(figures.passesPerSecond);
    paints.push_back(figures.paintsPerSecond);
    ratio.push_back(figures.passesPerSecond / bare.back());
  }
  std::printf("%s\n", title);
  PrintLine("bare dispatch", SpreadOf(bare), "%.0f", "passes/s");
  PrintLine("render loop", SpreadOf(loop), "%.0f", "passes/s");
  PrintLine("loop / bare", SpreadOf(ratio), "%.3f", "");
  PrintLine("canvas repaints", SpreadOf(paints), "%.1f", "per second while drawing");
  std::fflush(stdout);
}

// A new picture size, the window's client area at the given size (laid out
// again), and the view scrolled so that canvas point (x, y) is in its middle.
void Prepare(kresmar::MainWindow& window, float pictureWidth, float pictureHeight, int clientWidth,
             int clientHeight, int x, int y) {
  window.Params().PictureWidth = pictureWidth;
  window.Params().PictureHeight = pictureHeight;
  window.Inicializace();
  // A new picture size does not lay the window out; a resize does, and one
  // to the same size would not happen.
  const QWidget* client = window.centralWidget();
  window.resize(window.width() + 1, window.height());
  QCoreApplication::processEvents();
  window.resize(window.width() + clientWidth - client->width(),
                window.height() + clientHeight - client->height());
  QCoreApplication::processEvents();
  const QWidget* viewport = Find<QWidget>(window, "Picture1");
  Find<kresmar::ScrollBar>(window, "HScroll1")->SetValue(x - viewport->width() / 2);
  Find<kresmar::ScrollBar>(window, "VScroll1")->SetValue(y - viewport->height() / 2);
  QCoreApplication::processEvents();
  const kresmar::Canvas* canvas = window.DrawingCanvas();
  std::printf("(window client %d x %d, view of the canvas at %d, %d, %d x %d)\n", client->width(),
              client->height(), -canvas->x(), -canvas->y(), viewport->width(), viewport->height());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const quint64 passes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const int rounds = std::max(argc > 2 ? std::atoi(argv[2]) : 7, 1);
  const int only = argc > 3 ? std::atoi(argv[3]) : 0;
  auto measured = [only](int scenario) { return only == 0 || only == scenario; };

  kresmar::MainWindow window;
  window.show();
  QCoreApplication::processEvents();
  std::printf("%llu passes per round, %d rounds, platform %s\n",
              static_cast<unsigned long long>(passes), rounds,
              qPrintable(QGuiApplication::platformName()));
  if (measured(1)) {
    Report("Canvas 640 x 480, default settings and window", window, passes, rounds);
  }

  // The default figure is a ring through the centre +- a quarter of the
  // picture's height; the view is put on its top.
  if (measured(2)) {
    Prepare(window, 4000, 3000, 745, 536, 2000, 1500 - 750);
    Report("Canvas 4000 x 3000, default window, scrolled to the figure", window, passes, rounds);
  }
  if (only == 0 || only >= 3) {
    Prepare(window, 8192, 8192, 3840, 2160, 4096, 4096 - 2048);
  }
  if (measured(3)) {
    Report("Canvas 8192 x 8192 in a 3840 x 2160 window, scrolled to the figure", window, passes,
           rounds);
  }

  if (!measured(4)) return 0;
  // Every pass changes a pixel: scattered points in random colours.
  Find<kresmar::ComboBox>(window, "Combo3")
      ->SetText(QStringLiteral("4 - Int(Abs((Sin(Rnd(1))*(255^3))))"));
  Find<kresmar::ComboBox>(window, "Combo7")->SetText(QStringLiteral("100"));
  Find<kresmar::ComboBox>(window, "Combo8")->SetText(QStringLiteral("100"));
  Report("Canvas 8192 x 8192 in a 3840 x 2160 window, scatter 100, colour scheme 4", window, passes,
         rounds);
  return 0;
}
