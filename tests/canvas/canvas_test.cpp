#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QExposeEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "support/first_pass.h"
#include "support/qt_test_support.h"
#include "support/sanitizers.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#endif

namespace kresmar {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Colour numbers: red in the lowest byte.
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::int32_t kGreen = 0x00FF00;
constexpr std::int32_t kBlue = 0xFF0000;

QImage Filled(int w, int h, QRgb pixel) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(pixel);
  return image;
}

class CanvasTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(canvas.SetSize(64, 48).has_value()); }
  Canvas canvas;
};

TEST_F(CanvasTest, StartsBlackInPersistentMode) {
  Canvas fresh;
  EXPECT_TRUE(fresh.PersistentMode());
  EXPECT_EQ(fresh.OuterWidth(), 33);
  EXPECT_EQ(fresh.OuterHeight(), 33);
  EXPECT_EQ(fresh.PersistentImage(), Filled(33, 33, qRgb(0, 0, 0)));
  EXPECT_EQ(fresh.size(), QSize(33, 33));
}

TEST_F(CanvasTest, PointsOutsideTheAreaChangeNothing) {
  const struct {
    float x, y;
  } points[] = {{-5, 10}, {1e7f, 1e7f}, {kNaN, 5},  {5, kNaN},   {kInf, 5},   {5, -kInf},
                {64, 0},  {0, 48},      {-0.5f, 0}, {0, -0.01f}, {-1e30f, 3}, {3e9f, 3}};
  for (bool mode : {true, false}) {
    canvas.SetPersistentMode(mode);
    const QImage persistent = canvas.PersistentImage().copy();
    const QImage screen = canvas.ScreenImage();
    for (const auto& p : points) canvas.PlotPoint(p.x, p.y, kRed);
    EXPECT_EQ(canvas.PersistentImage(), persistent) << "mode " << mode;
    EXPECT_EQ(canvas.ScreenImage(), screen) << "mode " << mode;
    EXPECT_FALSE(canvas.HasPending());
  }
}

TEST_F(CanvasTest, PointSetsThePixelThatContainsIt) {
  const struct {
    float x, y;
    int px, py;
  } cases[] = {{0, 0, 0, 0},
               {2.7f, 3.2f, 2, 3},
               {-0.0f, 0, 0, 0},
               {63.99f, 47.99f, 63, 47},
               {10, 20, 10, 20}};
  for (const auto& c : cases) {
    canvas.Clear();
    QImage expected = canvas.PersistentImage().copy();
    expected.setPixel(c.px, c.py, qRgb(255, 0, 0));
    canvas.PlotPoint(c.x, c.y, kRed);
    EXPECT_EQ(canvas.PersistentImage(), expected) << c.x << ", " << c.y;
    EXPECT_EQ(canvas.ScreenImage(), expected);
  }
}

// The last point plotted is there for whatever looks at the canvas next,
// in either mode, however the canvas is read.
TEST_F(CanvasTest, TheLastPointIsThereForEveryReader) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("picture"));
  const struct {
    const char* name;
    bool modeOff;
    std::function<QRgb(Canvas&)> read;
  } cases[] = {
      {"persistent image", false, [](Canvas& c) { return c.PersistentImage().pixel(2, 3); }},
      {"screen image", false, [](Canvas& c) { return c.ScreenImage().pixel(2, 3); }},
      {"screen image, mode off", true, [](Canvas& c) { return c.ScreenImage().pixel(2, 3); }},
      {"saved BMP", false,
       [&](Canvas& c) {
         EXPECT_TRUE(c.SaveAsBmp(file).has_value());
         return QImage(file, "BMP").pixel(2, 3);
       }},
      {"saved PNG", false,
       [&](Canvas& c) {
         EXPECT_TRUE(c.SaveAsPng(file, QByteArray("recipe")).has_value());
         return QImage(file, "PNG").pixel(2, 3);
       }},
      {"a new size", false,
       [](Canvas& c) {
         EXPECT_TRUE(c.SetSize(40, 30).has_value());
         return c.PersistentImage().pixel(2, 3);
       }},
      {"the mode switched off", false,
       [](Canvas& c) {
         c.SetPersistentMode(false);
         return c.PersistentImage().pixel(2, 3);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas fresh;
    ASSERT_TRUE(fresh.SetSize(20, 20).has_value());
    fresh.SetPersistentMode(!c.modeOff);
    fresh.PlotPoint(9, 9, kGreen);
    fresh.PlotPoint(2.5f, 3.5f, kRed);
    EXPECT_EQ(c.read(fresh), qRgb(255, 0, 0));
  }
}

TEST_F(CanvasTest, ColourNumberHasRedInTheLowestByte) {
  const struct {
    std::int32_t colour;
    QRgb pixel;
  } cases[] = {
      {test::first_pass::kColour,
       qRgb(test::first_pass::kRed, test::first_pass::kGreen, test::first_pass::kBlue)},
      {kRed, qRgb(255, 0, 0)},
      {kGreen, qRgb(0, 255, 0)},
      {kBlue, qRgb(0, 0, 255)},
      {1 + 2 * 256 + 3 * 65536, qRgb(1, 2, 3)},
      {16777215, qRgb(255, 255, 255)},
      {0x7F000005, qRgb(5, 0, 0)},  // bits above the colour are dropped
      {-1, qRgb(255, 255, 255)},
  };
  int x = 0;
  for (const auto& c : cases) {
    canvas.PlotPoint(static_cast<float>(x), 1, c.colour);
    EXPECT_EQ(canvas.PersistentImage().pixel(x, 1), c.pixel) << c.colour;
    ++x;
  }
}

TEST_F(CanvasTest, ACopyOfThePersistentImageStaysAsItWas) {
  const QImage snapshot = canvas.PersistentImage();  // shares the pixels
  canvas.PlotPoint(1, 1, kRed);
  EXPECT_EQ(snapshot.pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(canvas.PersistentImage().pixel(1, 1), qRgb(255, 0, 0));
}

TEST_F(CanvasTest, ModeOffDrawsOnTheScreenOnly) {
  canvas.PlotPoint(1, 1, kRed);  // part of the persistent image
  const QImage persistent = canvas.PersistentImage().copy();

  canvas.SetPersistentMode(false);
  EXPECT_FALSE(canvas.PersistentMode());
  canvas.PlotPoint(5, 5, kGreen);
  canvas.PlotPoint(40, 30, kBlue);
  EXPECT_EQ(canvas.PersistentImage(), persistent);
  QImage screen = canvas.ScreenImage();
  EXPECT_EQ(screen.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(screen.pixel(5, 5), qRgb(0, 255, 0));
  EXPECT_EQ(screen.pixel(40, 30), qRgb(0, 0, 255));

  // Redrawing a part brings back the persistent image there only.
  canvas.RestoreFromPersistent(QRect(0, 0, 10, 10));
  screen = canvas.ScreenImage();
  EXPECT_EQ(screen.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(screen.pixel(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(screen.pixel(40, 30), qRgb(0, 0, 255));
  // Partly outside the area is fine.
  canvas.RestoreFromPersistent(QRect(35, 25, 100, 100));
  EXPECT_EQ(canvas.ScreenImage(), persistent);

  // Switching the mode on copies nothing from the screen.
  canvas.PlotPoint(7, 7, kGreen);
  canvas.SetPersistentMode(true);
  EXPECT_EQ(canvas.PersistentImage(), persistent);
  EXPECT_EQ(canvas.ScreenImage(), persistent);
  // And plotting reaches the persistent image again.
  canvas.PlotPoint(8, 8, kGreen);
  EXPECT_EQ(canvas.PersistentImage().pixel(8, 8), qRgb(0, 255, 0));
}

TEST_F(CanvasTest, SwitchingTheModeOffAndOnChangesNoPixel) {
  canvas.SetBackgroundColor(175362);
  canvas.PlotPoint(3, 4, kRed);
  canvas.PlotPoint(60, 40, kBlue);
  const QImage before = canvas.PersistentImage().copy();
  canvas.SetPersistentMode(false);
  EXPECT_EQ(canvas.ScreenImage(), before);
  EXPECT_EQ(canvas.PersistentImage(), before);
  canvas.SetPersistentMode(true);
  EXPECT_EQ(canvas.ScreenImage(), before);
  EXPECT_EQ(canvas.PersistentImage(), before);
}

TEST_F(CanvasTest, BackgroundColourErasesBothLayersInBothModes) {
  for (bool mode : {true, false}) {
    SCOPED_TRACE(mode);
    canvas.SetPersistentMode(true);
    canvas.PlotPoint(2, 2, kRed);
    canvas.SetPersistentMode(mode);
    canvas.PlotPoint(3, 3, kGreen);
    canvas.SetBackgroundColor(kBlue);
    EXPECT_EQ(canvas.BackgroundColor(), kBlue);
    EXPECT_EQ(canvas.PersistentMode(), mode);
    const QImage blue = Filled(64, 48, qRgb(0, 0, 255));
    EXPECT_EQ(canvas.PersistentImage(), blue);
    EXPECT_EQ(canvas.ScreenImage(), blue);
    canvas.SetPersistentMode(true);
    EXPECT_EQ(canvas.ScreenImage(), blue);
    canvas.SetBackgroundColor(0);
  }
}

TEST_F(CanvasTest, ClearInPersistentMode) {
  canvas.SetBackgroundColor(kGreen);
  canvas.PlotPoint(2, 2, kRed);
  canvas.Clear();
  EXPECT_EQ(canvas.PersistentImage(), Filled(64, 48, qRgb(0, 255, 0)));
  EXPECT_EQ(canvas.ScreenImage(), canvas.PersistentImage());
}

TEST_F(CanvasTest, ClearWithModeOffRedrawsTheScreenFromTheImage) {
  canvas.PlotPoint(2, 2, kRed);
  const QImage figure = canvas.PersistentImage().copy();
  canvas.SetPersistentMode(false);
  canvas.PlotPoint(3, 3, kGreen);
  canvas.Clear();
  EXPECT_EQ(canvas.PersistentImage(), figure);
  EXPECT_EQ(canvas.ScreenImage(), figure);
  EXPECT_FALSE(canvas.PersistentMode());
}

// The erase command: Clear, toggle, Clear, toggle. Whichever the mode, both
// layers end up empty and the mode is as before.
TEST_F(CanvasTest, ClearToggleClearToggleEmptiesBothLayers) {
  for (bool mode : {true, false}) {
    SCOPED_TRACE(mode);
    canvas.SetPersistentMode(true);
    canvas.PlotPoint(2, 2, kRed);
    canvas.SetPersistentMode(mode);
    canvas.PlotPoint(3, 3, kGreen);
    canvas.Clear();
    canvas.SetPersistentMode(!canvas.PersistentMode());
    canvas.Clear();
    canvas.SetPersistentMode(!canvas.PersistentMode());
    EXPECT_EQ(canvas.PersistentMode(), mode);
    const QImage black = Filled(64, 48, qRgb(0, 0, 0));
    EXPECT_EQ(canvas.PersistentImage(), black);
    EXPECT_EQ(canvas.ScreenImage(), black);
    canvas.RestoreFromPersistent(canvas.rect());
    EXPECT_EQ(canvas.ScreenImage(), black);
  }
}

TEST_F(CanvasTest, SetSizeKeepsTheDrawingAndFillsNewAreaWithBackground) {
  canvas.SetBackgroundColor(kGreen);
  canvas.PlotPoint(10, 10, kRed);
  canvas.PlotPoint(63, 47, kBlue);

  ASSERT_TRUE(canvas.SetSize(100.4f, 60.6f).has_value());
  EXPECT_EQ(canvas.OuterWidth(), 100.4f);
  EXPECT_EQ(canvas.OuterHeight(), 60.6f);
  EXPECT_EQ(canvas.InnerWidth(), 100);
  EXPECT_EQ(canvas.InnerHeight(), 61);
  EXPECT_EQ(canvas.size(), QSize(100, 61));
  const QImage& image = canvas.PersistentImage();
  EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(63, 47), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(64, 47), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(99, 60), qRgb(0, 255, 0));
  EXPECT_EQ(canvas.ScreenImage(), image);

  // Smaller: points beyond the new area are ignored; growing again shows
  // background there, not the old pixels.
  ASSERT_TRUE(canvas.SetSize(20, 20).has_value());
  EXPECT_EQ(canvas.PersistentImage().pixel(10, 10), qRgb(255, 0, 0));
  canvas.PlotPoint(30, 30, kRed);
  ASSERT_TRUE(canvas.SetSize(64, 48).has_value());
  EXPECT_EQ(canvas.PersistentImage().pixel(30, 30), qRgb(0, 255, 0));
  EXPECT_EQ(canvas.PersistentImage().pixel(63, 47), qRgb(0, 255, 0));
}

TEST_F(CanvasTest, SetSizeWithModeOffKeepsBothLayers) {
  canvas.PlotPoint(1, 1, kRed);
  canvas.SetPersistentMode(false);
  canvas.PlotPoint(2, 2, kGreen);
  ASSERT_TRUE(canvas.SetSize(80, 50).has_value());
  EXPECT_FALSE(canvas.PersistentMode());
  const QImage screen = canvas.ScreenImage();
  ASSERT_EQ(screen.size(), QSize(80, 50));
  EXPECT_EQ(screen.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(screen.pixel(2, 2), qRgb(0, 255, 0));
  EXPECT_EQ(canvas.PersistentImage().pixel(2, 2), qRgb(0, 0, 0));
  // The new area takes plotting on the screen layer.
  canvas.PlotPoint(79, 49, kBlue);
  EXPECT_EQ(canvas.ScreenImage().pixel(79, 49), qRgb(0, 0, 255));
  EXPECT_EQ(canvas.PersistentImage().pixel(79, 49), qRgb(0, 0, 0));
  canvas.SetPersistentMode(true);
  EXPECT_EQ(canvas.ScreenImage(), canvas.PersistentImage());
}

// A picture made ready ahead comes on both layers as if it had been drawn
// there, in either mode and from any image format; the drawing goes on from
// it on the layer of the mode.
TEST_F(CanvasTest, AShownPictureIsOnBothLayersInEitherMode) {
  QImage picture = Filled(64, 48, qRgb(10, 20, 30));
  picture.setPixel(3, 4, qRgb(255, 0, 0));
  const struct {
    bool mode;
    bool screenLayer;
    QImage::Format format;
  } cases[] = {
      {true, false, QImage::Format_RGB32},
      {false, true, QImage::Format_RGB32},
      // No screen layer made for the mode off: one is copied at the showing.
      {false, false, QImage::Format_RGB32},
      // A screen layer the mode on has no use for.
      {true, true, QImage::Format_ARGB32},
      {false, true, QImage::Format_RGB888},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << c.screenLayer << c.format);
    canvas.SetPersistentMode(c.mode);
    canvas.PlotPoint(1, 1, kGreen);  // a drawing of its own, on the mode's layer
    PictureLayersResult layers =
        Canvas::MakePictureLayers(picture.convertToFormat(c.format), c.screenLayer);
    ASSERT_TRUE(layers.has_value()) << layers.error().toStdString();
    EXPECT_EQ(layers->Size(), QSize(64, 48));
    EXPECT_EQ(layers->HasScreenLayer(), c.screenLayer);
    ASSERT_TRUE(canvas.ShowPicture(std::move(*layers)).has_value());
    EXPECT_EQ(canvas.PersistentMode(), c.mode);
    EXPECT_EQ(canvas.PersistentImage(), picture);
    EXPECT_EQ(canvas.ScreenImage(), picture);
    canvas.PlotPoint(5, 5, kBlue);
    EXPECT_EQ(canvas.ScreenImage().pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.PersistentImage().pixel(5, 5), c.mode ? qRgb(0, 0, 255) : qRgb(10, 20, 30));
    canvas.SetPersistentMode(true);
    canvas.SetBackgroundColor(0);
  }
}

// Layers of another size than the drawing area, or of no picture, are
// refused and change nothing.
TEST_F(CanvasTest, PictureLayersOfAnotherSizeChangeNothing) {
  canvas.PlotPoint(3, 3, kRed);
  canvas.SetPersistentMode(false);
  canvas.PlotPoint(4, 4, kGreen);
  const QImage persistent = canvas.PersistentImage().copy();
  const QImage screen = canvas.ScreenImage();
  for (const QImage& picture :
       {Filled(63, 48, qRgb(9, 9, 9)), Filled(64, 49, qRgb(9, 9, 9)), QImage()}) {
    SCOPED_TRACE(testing::Message() << picture.width() << "x" << picture.height());
    PictureLayersResult layers = Canvas::MakePictureLayers(picture, true);
    ASSERT_TRUE(layers.has_value());
    const CanvasResult shown = canvas.ShowPicture(std::move(*layers));
    ASSERT_FALSE(shown.has_value());
    EXPECT_EQ(shown.error(), QStringLiteral("Obrázek má jinou velikost než plocha."));
    EXPECT_EQ(canvas.PersistentImage(), persistent);
    EXPECT_EQ(canvas.ScreenImage(), screen);
    EXPECT_EQ(canvas.size(), QSize(64, 48));
  }
  // Still drawn on, on the screen layer.
  canvas.PlotPoint(6, 6, kBlue);
  EXPECT_EQ(canvas.ScreenImage().pixel(6, 6), qRgb(0, 0, 255));
}

TEST_F(CanvasTest, SizeRoundsToWholePixelsAtLeastOne) {
  const struct {
    float outer;
    int side;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {2.49f, 2},  {0.4f, 1},
               {0, 1},    {-5, 1},   {-1e30f, 1}, {32767.4f, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outer);
    ASSERT_TRUE(canvas.SetSize(c.outer, 3).has_value());
    EXPECT_EQ(canvas.InnerWidth(), c.side);
    EXPECT_EQ(canvas.OuterWidth(), c.outer);
  }
}

TEST_F(CanvasTest, TooLargeOrNotFiniteSizeChangesNothing) {
  canvas.PlotPoint(5, 6, kRed);
  const QImage before = canvas.PersistentImage().copy();
  const struct {
    float w, h;
  } cases[] = {{40000, 40000}, {1e30f, 10}, {10, 1e30f}, {kNaN, 10},    {10, kNaN},
               {kInf, 10},     {10, -kInf}, {32768, 1},  {32767.5f, 1}, {8193, 8193}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const CanvasResult result = canvas.SetSize(c.w, c.h);
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(result.error_or(QString()).isEmpty());
    EXPECT_FALSE(Canvas::CheckSize(c.w, c.h).has_value());
    EXPECT_EQ(canvas.OuterWidth(), 64);
    EXPECT_EQ(canvas.OuterHeight(), 48);
    EXPECT_EQ(canvas.size(), QSize(64, 48));
    EXPECT_EQ(canvas.PersistentImage(), before);
  }
  EXPECT_EQ(canvas.SetSize(40000, 40000).error_or(QString()),
            QStringLiteral("Obrázek 40000 × 40000 bodů je příliš velký (nejvýše "
                           "32767 bodů na stranu a 67108864 bodů celkem)."));
  // The sides as the user typed them, where given, instead of the numbers
  // (a typed 1e50 is held as the largest float).
  EXPECT_EQ(Canvas::CheckSize(FLT_MAX, 480, QStringLiteral("1e50"), QStringLiteral("480"))
                .error_or(QString()),
            QStringLiteral("Obrázek 1e50 × 480 bodů je příliš velký (nejvýše "
                           "32767 bodů na stranu a 67108864 bodů celkem)."));
  EXPECT_EQ(Canvas::CheckSize(10, 32768, {}, QStringLiteral("32768")).error_or(QString()),
            QStringLiteral("Obrázek 10 × 32768 bodů je příliš velký (nejvýše "
                           "32767 bodů na stranu a 67108864 bodů celkem)."));
  // The largest sizes that pass.
  EXPECT_TRUE(Canvas::CheckSize(32767, 2048).has_value());  // 67106816 pixels
  EXPECT_TRUE(Canvas::CheckSize(8192, 8192).has_value());   // exactly 67108864
  EXPECT_TRUE(Canvas::CheckSize(1, 32767).has_value());
}

#if defined(__linux__) && !KRESMAR_TEST_ASAN
long VirtualMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  }
  return -1;
}
#endif

// The limits let through 256 MB of pixels; when they cannot be allocated,
// SetSize reports it and keeps the canvas as it was. The allocation failure
// is forced by an address space limit in a child process.
TEST_F(CanvasTest, SizeThatCannotBeAllocatedChangesNothing) {
#if !defined(__linux__) || KRESMAR_TEST_ASAN
  GTEST_SKIP() << "needs Linux address space limits (not under ASan)";
#else
  canvas.PlotPoint(5, 6, kRed);
  const QImage before = canvas.PersistentImage().copy();
  const long vm = VirtualMemoryKb();
  ASSERT_GT(vm, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlim_t limit = static_cast<rlim_t>(vm + 64 * 1024) * 1024;
    rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(10);
    const CanvasResult result = canvas.SetSize(32767, 2048);
    if (result.has_value()) _exit(11);
    if (result.error() != QStringLiteral("Na obrázek této velikosti není dost paměti.")) _exit(12);
    if (canvas.size() != QSize(64, 48) || canvas.OuterWidth() != 64) _exit(13);
    if (canvas.PersistentImage() != before) _exit(14);
    canvas.PlotPoint(5, 6, kGreen);  // still drawable
    if (canvas.PersistentImage().pixel(5, 6) != qRgb(0, 255, 0)) _exit(15);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "10 setrlimit, 11 accepted, 12 reason, 13 size, 14 pixels, 15 plot";
#endif
}

TEST_F(CanvasTest, PositionIsWholePixelsInTheParent) {
  QWidget viewport;
  canvas.setParent(&viewport);
  canvas.SetLeft(-140);
  canvas.SetTop(2.5f);
  EXPECT_EQ(canvas.Left(), -140);
  EXPECT_EQ(canvas.Top(), 2.5f);
  EXPECT_EQ(canvas.pos(), QPoint(-140, 2));
  canvas.SetTop(3.5f);
  EXPECT_EQ(canvas.pos(), QPoint(-140, 4));
  canvas.SetLeft(kNaN);
  canvas.SetTop(-1e30f);
  EXPECT_EQ(canvas.x(), 0);
  EXPECT_LT(canvas.y(), -1000000);
  canvas.setParent(nullptr);
}

// Widget tests: the canvas in a shown window on the offscreen platform.
class ShownCanvasTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(200, 150);
    viewport = new QWidget(&window);
    viewport->setGeometry(8, 8, 50, 40);
    canvas = new Canvas(viewport);
    ASSERT_TRUE(canvas->SetSize(64, 48).has_value());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
  }

  QWidget window;
  QWidget* viewport = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(ShownCanvasTest, PlottingRepaintsOnlyWhenFlushed) {
  const quint64 before = canvas->PaintCount();
  for (int i = 0; i < 1000; ++i) canvas->PlotPoint(i % 40, i % 30, kRed);
  EXPECT_TRUE(canvas->HasPending());
  QApplication::processEvents();
  EXPECT_EQ(canvas->PaintCount(), before);
  canvas->FlushPending();
  EXPECT_FALSE(canvas->HasPending());
  QApplication::processEvents();
  EXPECT_EQ(canvas->PaintCount(), before + 1);
  canvas->FlushPending();  // nothing pending: no repaint
  QApplication::processEvents();
  EXPECT_EQ(canvas->PaintCount(), before + 1);
}

TEST_F(ShownCanvasTest, APixelLeftAsItWasMarksNothing) {
  canvas->PlotPoint(3, 3, 0);  // black on black
  EXPECT_FALSE(canvas->HasPending());
  canvas->PlotPoint(3, 3, kRed);
  EXPECT_TRUE(canvas->HasPending());
  canvas->FlushPending();
  canvas->PlotPoint(3.7f, 3.2f, kRed);         // the same pixel, the same colour
  canvas->PlotPoint(3, 3, kRed | 0x7F000000);  // the same colour number
  EXPECT_FALSE(canvas->HasPending());

  canvas->SetPersistentMode(false);  // the screen layer holds the same pixels
  canvas->PlotPoint(3, 3, kRed);
  EXPECT_FALSE(canvas->HasPending());
  canvas->PlotPoint(3, 3, kGreen);
  EXPECT_TRUE(canvas->HasPending());
}

TEST_F(ShownCanvasTest, AFlushRepaintsTheChangedTilesInView) {
  ASSERT_TRUE(canvas->SetSize(256, 192).has_value());
  viewport->resize(150, 100);
  QApplication::processEvents();
  constexpr int t = Canvas::kTileSide;
  static_assert(t == 64, "the points below are placed for 64-pixel tiles");

  canvas->PlotPoint(1, 1, kRed);      // tile 0, 0
  canvas->PlotPoint(70, 60, kRed);    // tile 1, 0: joins the first
  canvas->PlotPoint(140, 90, kRed);   // tile 2, 1: partly in view
  canvas->PlotPoint(200, 150, kRed);  // tile 3, 2: out of view
  QRegion expected;
  expected += QRect(0, 0, 2 * t, t);
  expected += QRect(2 * t, t, 150 - 2 * t, 100 - t);
  EXPECT_EQ(canvas->PendingRegion(), expected);

  // Scrolled: the view shows 100..249 x 80..179 of the canvas.
  canvas->SetLeft(-100);
  canvas->SetTop(-80);
  QApplication::processEvents();
  canvas->PlotPoint(1, 1, kBlue);  // out of view now
  EXPECT_EQ(canvas->PendingRegion(), QRegion(QRect(2 * t, 80, t, 2 * t - 80)) +
                                         QRegion(QRect(3 * t, 2 * t, 250 - 3 * t, 180 - 2 * t)));

  const quint64 paints = canvas->PaintCount();
  canvas->FlushPending();
  EXPECT_FALSE(canvas->HasPending());
  EXPECT_TRUE(canvas->PendingRegion().isEmpty());
  QApplication::processEvents();
  EXPECT_EQ(canvas->PaintCount(), paints + 1);
}

TEST_F(ShownCanvasTest, ExposureRedrawsTheVisiblePartFromTheImage) {
  ASSERT_NE(window.windowHandle(), nullptr);
  canvas->PlotPoint(20, 20, kRed);  // mode on: survives every exposure
  canvas->SetPersistentMode(false);
  canvas->PlotPoint(5, 5, kGreen);
  canvas->PlotPoint(30, 30, kBlue);
  canvas->PlotPoint(55, 45, kBlue);  // outside the 50 x 40 view
  canvas->FlushPending();
  QApplication::processEvents();
  ASSERT_EQ(test::ShownPart(*canvas).pixel(5, 5), qRgb(0, 255, 0));

  // The window system shows the window again from its own copy, which
  // still holds the points drawn with the mode off, and names no parts.
  QExposeEvent expose(QRegion(10, 10, 10, 10));
  QApplication::sendEvent(window.windowHandle(), &expose);
  QImage screen = canvas->ScreenImage();
  EXPECT_EQ(screen.pixel(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(screen.pixel(30, 30), qRgb(0, 0, 0));
  EXPECT_EQ(screen.pixel(20, 20), qRgb(255, 0, 0));
  EXPECT_EQ(screen.pixel(55, 45), qRgb(0, 0, 255));  // not shown, not redrawn

  // And the window shows the persistent image there once it has painted.
  QApplication::processEvents();
  const QImage shown = test::ShownPart(*canvas);
  ASSERT_EQ(shown.size(), QSize(50, 40));
  EXPECT_EQ(shown, canvas->PersistentImage().copy(0, 0, 50, 40));
}

// An X11 Expose event for part of a window, as the X server sends it, handed
// to the application's native event filters.
void ReportX11Exposure(const QWindow& window, const QRect& part, int following) {
  std::uint8_t event[32] = {};
  event[0] = 12;  // Expose
  const auto id = static_cast<std::uint32_t>(window.winId());
  std::memcpy(event + 4, &id, 4);
  const std::uint16_t fields[] = {
      static_cast<std::uint16_t>(part.x()), static_cast<std::uint16_t>(part.y()),
      static_cast<std::uint16_t>(part.width()), static_cast<std::uint16_t>(part.height()),
      static_cast<std::uint16_t>(following)};
  std::memcpy(event + 8, fields, sizeof fields);
  qintptr result = 0;
  QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", event, &result);
}

TEST_F(ShownCanvasTest, AnExposureRedrawsThePartsTheWindowSystemNames) {
  QWindow* handle = window.windowHandle();
  ASSERT_NE(handle, nullptr);
  canvas->PlotPoint(20, 20, kRed);  // mode on: survives every exposure
  canvas->SetPersistentMode(false);
  canvas->PlotPoint(5, 5, kGreen);
  canvas->PlotPoint(12, 3, kGreen);
  canvas->PlotPoint(30, 30, kBlue);

  // The window's pixels 10..19 hold the canvas's 2..11 (viewport at 8, 8);
  // two parts, then the exposure itself.
  ReportX11Exposure(*handle, QRect(10, 10, 10, 10), 1);
  ReportX11Exposure(*handle, QRect(19, 9, 3, 3), 0);
  QExposeEvent expose(QRegion(0, 0, 200, 150));
  QApplication::sendEvent(handle, &expose);
  QImage screen = canvas->ScreenImage();
  EXPECT_EQ(screen.pixel(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(screen.pixel(12, 3), qRgb(0, 0, 0));
  EXPECT_EQ(screen.pixel(30, 30), qRgb(0, 0, 255));
  EXPECT_EQ(screen.pixel(20, 20), qRgb(255, 0, 0));

  // Scrolled by (-20, -20): the canvas's 30, 30 sits at the window's 18, 18.
  // Parts of another window change nothing.
  canvas->SetLeft(-20);
  canvas->SetTop(-20);
  canvas->PlotPoint(31, 31, kBlue);  // in view before and after, not exposed
  canvas->PlotPoint(30, 30, kBlue);
  ReportX11Exposure(*handle, QRect(18, 18, 1, 1), 0);
  QWidget other;
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  ReportX11Exposure(*other.windowHandle(), QRect(0, 0, 100, 100), 0);
  QApplication::sendEvent(handle, &expose);
  screen = canvas->ScreenImage();
  EXPECT_EQ(screen.pixel(30, 30), qRgb(0, 0, 0));
  EXPECT_EQ(screen.pixel(31, 31), qRgb(0, 0, 255));
  EXPECT_EQ(screen.pixel(20, 20), qRgb(255, 0, 0));

  // The parts were used up: the next exposure without parts is all of it.
  QApplication::sendEvent(handle, &expose);
  EXPECT_EQ(canvas->ScreenImage().pixel(31, 31), qRgb(0, 0, 0));
}

TEST_F(ShownCanvasTest, ScrollingRedrawsThePartThatComesIntoView) {
  canvas->SetPersistentMode(false);
  canvas->PlotPoint(5, 5, kGreen);   // in view, leaves the view
  canvas->PlotPoint(20, 5, kGreen);  // in view all along
  canvas->PlotPoint(55, 5, kGreen);  // hidden, comes into view
  canvas->SetLeft(-10);              // the view now shows 10..59
  QImage screen = canvas->ScreenImage();
  EXPECT_EQ(screen.pixel(5, 5), qRgb(0, 255, 0));
  EXPECT_EQ(screen.pixel(20, 5), qRgb(0, 255, 0));
  EXPECT_EQ(screen.pixel(55, 5), qRgb(0, 0, 0));

  canvas->SetLeft(0);
  screen = canvas->ScreenImage();
  EXPECT_EQ(screen.pixel(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(screen.pixel(20, 5), qRgb(0, 255, 0));

  // The same vertically.
  canvas->PlotPoint(20, 45, kGreen);  // hidden below the view (0..39)
  canvas->SetTop(-8);
  EXPECT_EQ(canvas->ScreenImage().pixel(20, 45), qRgb(0, 0, 0));
  EXPECT_EQ(canvas->ScreenImage().pixel(20, 5), qRgb(0, 255, 0));
}

TEST_F(ShownCanvasTest, AGrowingViewportRedrawsThePartThatComesIntoView) {
  canvas->SetPersistentMode(false);
  canvas->PlotPoint(20, 5, kGreen);  // in view all along
  canvas->PlotPoint(55, 5, kGreen);  // hidden right of the 50-pixel view
  canvas->PlotPoint(5, 45, kGreen);  // hidden below the 40-pixel view
  viewport->resize(64, 48);
  const QImage screen = canvas->ScreenImage();
  EXPECT_EQ(screen.pixel(20, 5), qRgb(0, 255, 0));
  EXPECT_EQ(screen.pixel(55, 5), qRgb(0, 0, 0));
  EXPECT_EQ(screen.pixel(5, 45), qRgb(0, 0, 0));
}

TEST_F(ShownCanvasTest, ShowingAgainRedrawsEverything) {
  canvas->PlotPoint(1, 1, kRed);
  canvas->SetPersistentMode(false);
  canvas->PlotPoint(2, 2, kGreen);
  window.hide();
  window.show();  // checked before any event is processed
  EXPECT_EQ(canvas->ScreenImage(), canvas->PersistentImage());
  EXPECT_EQ(canvas->ScreenImage().pixel(1, 1), qRgb(255, 0, 0));
}

TEST_F(ShownCanvasTest, MinimizingAndRestoringRedrawsEverything) {
  canvas->PlotPoint(1, 1, kRed);
  canvas->SetPersistentMode(false);
  canvas->PlotPoint(2, 2, kGreen);
  window.showMinimized();
  QApplication::processEvents();
  window.showNormal();
  QTest::qWait(20);
  EXPECT_EQ(canvas->ScreenImage(), canvas->PersistentImage());
  EXPECT_EQ(canvas->ScreenImage().pixel(1, 1), qRgb(255, 0, 0));
}

TEST_F(ShownCanvasTest, PaintShowsTheLayerOfTheMode) {
  canvas->PlotPoint(1, 1, kRed);
  canvas->SetPersistentMode(false);
  canvas->PlotPoint(2, 2, kGreen);
  QImage shown = canvas->grab(QRect(0, 0, 10, 10)).toImage();
  EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(2, 2), qRgb(0, 255, 0));
  canvas->SetPersistentMode(true);
  shown = canvas->grab(QRect(0, 0, 10, 10)).toImage();
  EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(2, 2), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace kresmar
