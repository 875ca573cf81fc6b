// The renderer without a window draws what the window draws: the same
// settings and pass count give the window's persistent image pixel for pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "canvas/canvas.h"
#include "engine/formulas.h"
#include "engine/recipe.h"
#include "main_window_fixture.h"
#include "render/render_figure.h"
#include "ui/controls/controls.h"
#include "ui/main/main_window.h"

namespace kresmar {
namespace {

class RendererTest : public test::MainWindowFixture {
 protected:
  // Draws exactly `passes` passes in the window: STOP is pressed inside the
  // dispatch before the last one.
  void DrawInWindow(quint64 passes) {
    auto* start = Find<QPushButton>("Command1");
    auto* stop = Find<QPushButton>("Command2");
    const quint64 first = window_->PassCount();
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (window_->PassCount() - first + 1 >= passes) {
        watcher.stop();
        stop->click();
      }
    });
    watcher.start();
    start->click();
    ASSERT_EQ(window_->PassCount() - first, passes);
  }

  // Pixels drawn over the black background.
  static qint64 DrawnPixels(const QImage& image) {
    qint64 drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != qRgb(0, 0, 0);
    }
    return drawn;
  }

  // The number of pixels that differ, and a note of the first one.
  static qint64 Differences(const QImage& a, const QImage& b, std::string* first) {
    if (a.size() != b.size()) {
      *first = "sizes differ";
      return -1;
    }
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0) {
          *first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
    return count;
  }
};

TEST_F(RendererTest, DefaultsAndOneCycleGiveTheWindowsDefaultFigure) {
  DrawInWindow(36000);
  const QImage window = window_->DrawingCanvas()->PersistentImage().copy();

  QImage rendered = BlankPicture(DefaultRecipe());
  const Recipe drawn = RenderFigure(DefaultRecipe(), 36000, rendered);
  std::string first;
  EXPECT_EQ(Differences(rendered, window, &first), 0) << "first at " << first;
  EXPECT_EQ(drawn.c1, window_->State().C1);
  EXPECT_EQ(drawn.c2, window_->State().C2);
  EXPECT_GT(DrawnPixels(window), 10000);

  // The program, with no display: by default one whole cycle, which for the
  // defaults is 36000 passes; and the 36000 passes asked for.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::vector<QStringList> runs = {
      {QStringLiteral("cycle.bmp")},
      {QStringLiteral("--passes"), QStringLiteral("36000"), QStringLiteral("passes.png")}};
  for (const QStringList& args : runs) {
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(KRESMAR_RENDER_PROGRAM), args);
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage saved =
        QImage(dir.filePath(args.last())).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Differences(saved, window, &first), 0) << "first at " << first;
  }
}

// Other boxes, custom colours and a changed zoom, a start from counters that
// have moved on: the recipe's start state continues where the window was.
TEST_F(RendererTest, ChangedSettingsFromAMovedStartGiveTheWindowsFigure) {
  DrawInWindow(1234);
  Recipe recipe = DefaultRecipe();
  RecipeTracker tracker;
  tracker.CanvasEmptied(window_->Params(), window_->State(), window_->RandomSequence());
  Find<QPushButton>("Command3")->click();  // ERASE

  Combo(1)->SetText(QString::fromUtf8(ListTexts(Catalogue::XFormula)[4].data()));
  Combo(2)->SetText(QStringLiteral("4 - typed"));
  Find<CheckBox>("Check1")->SetValue(1);
  Combo(4)->SetText(QString::fromUtf8(ListTexts(Catalogue::Channel)[3].data()));
  Combo(5)->SetText(QStringLiteral("200"));
  Combo(6)->SetText(QString::fromUtf8(ListTexts(Catalogue::Channel)[6].data()));
  Find<Slider>("Slider1")->SetValue(-230);
  DrawInWindow(5000);
  const QImage window = window_->DrawingCanvas()->PersistentImage().copy();

  for (int i = 0; i < 8; ++i) recipe.boxes[i] = Combo(i + 1)->Text().toStdString();
  recipe.customColours = true;
  TakeParams(recipe, window_->Params());
  tracker.Fill(recipe, window_->State());
  recipe.passes = 5000;
  EXPECT_EQ(recipe.zoomX, -230.0f);

  QImage rendered = BlankPicture(recipe);
  RenderFigure(recipe, recipe.passes, rendered);
  EXPECT_GT(DrawnPixels(window), 1000);
  std::string first;
  EXPECT_EQ(Differences(rendered, window, &first), 0) << "first at " << first;
}

}  // namespace
}  // namespace kresmar
