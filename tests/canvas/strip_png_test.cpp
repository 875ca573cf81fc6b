// The PNG encoder on several threads: what Qt reads back from it, the same
// bytes from any number of threads, and its place in a save with a recipe.
#include "canvas/strip_png.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdint>
#include <random>

#include "canvas/picture_file.h"

namespace kresmar {
namespace {

// Noise over the whole picture, or a few points on black.
QImage Picture(int width, int height, bool noisy, std::uint32_t seed) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(0xFF000000u);
  std::mt19937 random(seed);
  const int points = noisy ? width * height : (width * height) / 50 + 1;
  for (int i = 0; i < points; ++i) {
    const int x = noisy ? i % width : static_cast<int>(random() % static_cast<unsigned>(width));
    const int y = noisy ? i / width : static_cast<int>(random() % static_cast<unsigned>(height));
    image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
  }
  return image;
}

QByteArray Encoded(const QImage& image, int level, unsigned threads) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(WriteStripPng(buffer, image, 3780, level, threads).has_value());
  return buffer.data();
}

TEST(StripPng, QtReadsBackEveryPixelAndTheBytesDoNotDependOnTheThreads) {
  const struct {
    int width, height;
    bool noisy;
  } cases[] = {
      {1, 1, true},      {3, 2, true},
      {640, 480, false}, {65, 129, true},  // rows across strips of 64, a strip of one row
      {1000, 1, true},   {1, 300, false},
  };
  for (const auto& c : cases) {
    for (const int level : {0, 4, 9}) {
      SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " level " << level);
      const QImage image = Picture(c.width, c.height, c.noisy, 7);
      const QByteArray one = Encoded(image, level, 1);
      EXPECT_EQ(Encoded(image, level, 4), one);
      EXPECT_EQ(Encoded(image, level, 64), one);
      QImage read;
      ASSERT_TRUE(read.loadFromData(one, "PNG"));
      EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), image);
      EXPECT_EQ(read.dotsPerMeterX(), 3780);
      EXPECT_EQ(read.dotsPerMeterY(), 3780);
    }
  }
  // Stored, noise takes three bytes a pixel and more; compressed, a sparse
  // picture far less.
  const QImage sparse = Picture(640, 480, false, 3);
  EXPECT_GT(Encoded(sparse, 0, 2).size(), 640 * 480 * 3);
  EXPECT_LT(Encoded(sparse, 4, 2).size(), 640 * 480 / 4);
}

TEST(StripPng, ASaveOnThreadsCarriesTheRecipeAndTheResolution) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QImage image = Picture(300, 200, true, 11);
  const QString strips = dir.filePath(QStringLiteral("strips.png"));
  const QString qt = dir.filePath(QStringLiteral("qt.png"));
  const QByteArray recipe = "Kresmar recipe 1\nčítač \"x\"\n";
  ASSERT_TRUE(SavePicture(image, strips, PictureFormat::Png, recipe, 300, 4, 3).has_value());
  ASSERT_TRUE(SavePicture(image, qt, PictureFormat::Png, recipe, 300, 4, 0).has_value());
  for (const QString& path : {strips, qt}) {
    SCOPED_TRACE(path.toStdString());
    const RecipeReadResult read = ReadPictureRecipe(path);
    ASSERT_TRUE(read.has_value()) << read.error().reason.toStdString();
    EXPECT_EQ(*read, recipe);
    QImageReader reader(path);
    const QImage back = reader.read();
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
    EXPECT_EQ(back.dotsPerMeterX(), DotsPerMetre(300));
  }
  // An image of another format goes to Qt's writer; a device that takes no
  // bytes fails the first write.
  const QImage alpha = image.convertToFormat(QImage::Format_ARGB32);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_EQ(WriteStripPng(buffer, alpha, 3780, 4, 2).error_or(StripPngError::Memory),
            StripPngError::Format);
  QBuffer closed;
  EXPECT_EQ(WriteStripPng(closed, image, 3780, 4, 2).error_or(StripPngError::Memory),
            StripPngError::Device);
}

// At 16 bits a channel: every channel's both bytes read back, in a strip
// and across strips, the same from any number of threads.
TEST(StripPng, SixteenBitsAChannelReadBackExactly) {
  for (const QSize size : {QSize(1, 1), QSize(7, 3), QSize(130, 129)}) {
    SCOPED_TRACE(::testing::Message() << size.width() << " x " << size.height());
    QImage deep(size, QImage::Format_RGBX64);
    std::mt19937 random(5);
    for (int y = 0; y < size.height(); ++y) {
      auto* row = reinterpret_cast<QRgba64*>(deep.scanLine(y));
      for (int x = 0; x < size.width(); ++x) {
        row[x] =
            QRgba64::fromRgba64(random() & 0xFFFF, random() & 0xFFFF, random() & 0xFFFF, 0xFFFF);
      }
    }
    const QByteArray one = Encoded(deep, 4, 1);
    EXPECT_EQ(Encoded(deep, 4, 3), one);
    QImage read;
    ASSERT_TRUE(read.loadFromData(one, "PNG"));
    EXPECT_EQ(read.format(), QImage::Format_RGBX64);
    EXPECT_EQ(read, deep);
  }
}

}  // namespace
}  // namespace kresmar
