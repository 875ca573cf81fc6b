// The nudge pictures, the picture button and the line control.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include "test_util.h"
#include "ui/controls/controls.h"

namespace kresmar {
namespace {

// Compares the drawn controls with exact expected pixels and sizes, then checks how they answer
// the mouse and odd coordinates. The two pictures are held against character maps in which '#' is
// the ink colour and anything else is white. The same pictures are then handed to a button, so the
// button tests rest on the sizes proved first. The line control is checked by geometry alone and
// then by its painted pixels.
const QRgb kWhite = qRgb(255, 255, 255);

TEST(Pictures, PlusIsARedCrossWithAWhiteMargin) {
  const QImage plus = PlusPicture();
  ASSERT_EQ(plus.size(), QSize(8, 8));
  const char* rows[] = {
      "........", "...##...", "...##...", ".######.",
      ".######.", "...##...", "...##...", "........",
  };
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const QRgb expected = rows[y][x] == '#' ? qRgb(255, 0, 0) : kWhite;
      // The comparison includes alpha: qRgb sets it to 255, so a transparent margin would fail
      // although it looks white on a white window.
      EXPECT_EQ(plus.pixel(x, y), expected) << "at " << x << ", " << y;
    }
  }
}

TEST(Pictures, MinusIsADarkGreenBarWithAWhiteMargin) {
  const QImage minus = MinusPicture();
  ASSERT_EQ(minus.size(), QSize(8, 6));
  const char* rows[] = {
      "........", "........", ".######.", ".######.", "........", "........",
  };
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const QRgb expected = rows[y][x] == '#' ? qRgb(0, 128, 0) : kWhite;
      EXPECT_EQ(minus.pixel(x, y), expected) << "at " << x << ", " << y;
    }
  }
}

TEST(PictureButton, ShowsThePictureOneToOne) {
  for (const QImage& picture : {PlusPicture(), MinusPicture()}) {
    PictureButton button(picture);
    EXPECT_EQ(button.size(), picture.size());
    const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // QImage equality also compares the pixel format, so both sides are converted to RGB32 first.
    EXPECT_EQ(shown, picture.convertToFormat(QImage::Format_RGB32));
  }
}

TEST(PictureButton, LeftReleaseOverThePictureIsAClick) {
  PictureButton button(PlusPicture());
  QSignalSpy clicks(&button, &PictureButton::Click);
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(4, 4));
  // (0, 7) is the bottom left corner, in the white margin, which must click like the cross itself.
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(0, 7));
  EXPECT_EQ(clicks.count(), 2);
  QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(4, 4));
  EXPECT_EQ(clicks.count(), 2);
  // Pressed on the picture, let go beside it.
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(4, 4));
  // The picture is 8 pixels wide, so x = 20 is outside it.
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 4));
  EXPECT_EQ(clicks.count(), 2);
}

TEST(LineControl, SetLineCoversBothEnds) {
  struct Case {
    int x1, y1, x2, y2;
    QRect expected;
  };
  const Case cases[] = {
      {8, 120, 176, 120, QRect(8, 120, 169, 1)},  // the red rules
      {176, 123, 8, 123, QRect(8, 123, 169, 1)},  // ends swapped
      {88, 8, 88, 32, QRect(88, 8, 1, 25)},       // the centre divider
      {88, 32, 88, 8, QRect(88, 8, 1, 25)},      {5, 5, 5, 5, QRect(5, 5, 1, 1)},  // a single point
      {0, 0, 10, 3, QRect(0, 0, 11, 1)},  // slanted: along x
      {4, 9, 6, 1, QRect(4, 1, 1, 9)},    // slanted: along y
  };
  QWidget parent;
  for (const Case& c : cases) {
    LineControl line(Qt::red, &parent);
    line.SetLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(line.geometry(), c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
  LineControl huge(Qt::red, &parent);
  // The ends are the smallest and largest int. Their distance does not fit an int, so only a
  // positive width is required, not an exact one.
  huge.SetLine(-2147483647 - 1, 0, 2147483647, 0);  // no overflow
  EXPECT_EQ(huge.height(), 1);
  EXPECT_GT(huge.width(), 0);
}

TEST(LineControl, PaintsEveryPixelInItsColour) {
  QWidget parent;
  parent.resize(200, 200);
  LineControl line(QColor(255, 0, 0), &parent);
  line.SetLine(10, 20, 60, 20);
  const QImage painted = line.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(painted.size(), QSize(51, 1));
  for (int x = 0; x < painted.width(); ++x) {
    EXPECT_EQ(painted.pixel(x, 0), qRgb(255, 0, 0)) << "at " << x;
  }
  EXPECT_TRUE(line.testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace kresmar
