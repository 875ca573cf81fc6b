// The renderer without a window draws what the window draws: the same
// settings and pass count give the window's persistent image pixel for pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "canvas/canvas.h"
#include "canvas/picture_file.h"
#include "engine/formulas.h"
#include "engine/recipe.h"
#include "main_window_fixture.h"
#include "render/render_figure.h"
#include "support/render_program.h"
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

  // Runs the program in `folder` with no display; its exit status.
  static int RunRenderer(const QStringList& args, const QString& folder, std::string* err) {
    const test::Finished run = test::Render(args, folder, 60000);
    *err = run.err.toStdString();
    return run.status;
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
    std::string err;
    ASSERT_EQ(RunRenderer(args, dir.path(), &err), 0) << err;
    const QImage saved = QImage(dir.filePath(args.last())).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Differences(saved, window, &first), 0) << "first at " << first;
  }
}

// Other boxes, custom colours with a typed channel value and a changed
// zoom, from counters that have moved on: the window's recipe of its picture
// gives the same picture.
TEST_F(RendererTest, ChangedSettingsFromAMovedStartGiveTheWindowsFigure) {
  DrawInWindow(1234);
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

  const Recipe recipe = window_->PictureRecipe();
  ASSERT_EQ(recipe.passes, 5000u);
  ASSERT_FALSE(recipe.changed);
  EXPECT_EQ(recipe.zoomX, -230.0f);
  EXPECT_NE(recipe.startC1, 0.0f);
  QImage rendered = BlankPicture(recipe);
  RenderFigure(recipe, recipe.passes, rendered);
  EXPECT_GT(DrawnPixels(window), 1000);
  std::string first;
  EXPECT_EQ(Differences(rendered, window, &first), 0) << "first at " << first;
}

// The window's own recipe of its picture, with scatter and colour scheme 4
// drawing from the random sequence and a drawing that began at an ERASE
// well into the sequence: the program draws that picture again exactly.
TEST_F(RendererTest, TheWindowsRecipeDrawsItsPictureAgain) {
  Combo(3)->SetText(QString::fromUtf8(ListTexts(Catalogue::ColourScheme)[3].data()));
  Combo(7)->SetText(QStringLiteral("5"));
  Combo(8)->SetText(QStringLiteral("2.5"));
  Find<Slider>("Slider2")->SetValue(140);
  DrawInWindow(777);
  Find<QPushButton>("Command3")->click();  // ERASE
  DrawInWindow(3000);
  const Recipe recipe = window_->PictureRecipe();
  ASSERT_EQ(recipe.passes, 3000u);
  ASSERT_FALSE(recipe.changed);
  ASSERT_EQ(recipe.startDraws, 777u * 3);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QImage window = window_->DrawingCanvas()->PersistentImage().copy();
  ASSERT_GT(DrawnPixels(window), 1000);
  ASSERT_TRUE(SavePicture(window, dir.filePath(QStringLiteral("window.png")), PictureFormat::Png,
                          QByteArray::fromStdString(WriteRecipe(recipe)))
                  .has_value());
  std::string err;
  ASSERT_EQ(RunRenderer({QStringLiteral("--recipe"), QStringLiteral("window.png"),
                         QStringLiteral("again.png")},
                        dir.path(), &err),
            0)
      << err;
  const QImage again =
      QImage(dir.filePath(QStringLiteral("again.png"))).convertToFormat(QImage::Format_RGB32);
  std::string first;
  EXPECT_EQ(Differences(again, window, &first), 0) << "first at " << first;
}

}  // namespace
}  // namespace kresmar
