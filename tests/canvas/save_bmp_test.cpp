#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "canvas/canvas.h"
#include "support/file_util.h"

namespace kresmar {
namespace {

using test::ReadAll;
using test::WriteAll;

// A small figure with an odd width, so the rows of the file need padding.
void DrawFigure(Canvas& canvas) {
  ASSERT_TRUE(canvas.SetSize(37, 23).has_value());
  canvas.SetBackgroundColor(128 + 128 * 256 + 255 * 65536);
  for (int i = 0; i < 23; ++i) {
    canvas.PlotPoint(static_cast<float>(i), static_cast<float>(i), 175362);
    canvas.PlotPoint(36.0f - static_cast<float>(i), static_cast<float>(i), 255);
  }
  canvas.PlotPoint(36, 0, 0xFF0000);
}

// Reads a file as BMP, whatever its name.
QImage ReadBmp(const QString& path) {
  QImageReader reader(path, "BMP");
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

class SaveBmpTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    DrawFigure(canvas);
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  QStringList Entries() const { return test::Entries(dir.path()); }

  QTemporaryDir dir;
  Canvas canvas;
};

TEST_F(SaveBmpTest, WritesThePersistentImageAs24BitBmpUnderTheGivenName) {
  const QString names[] = {"obrazek.bmp", "obrazek", "obrazek.png",
                           QStringLiteral("Obrázek s háčky.BMP")};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const CanvasResult result = canvas.SaveAsBmp(Path(name));
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    const QByteArray bytes = ReadAll(Path(name));
    ASSERT_GE(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);  // bits per pixel
    // 37 pixels of 3 bytes, padded to 112 bytes a row.
    EXPECT_EQ(bytes.size(), 54 + 112 * 23);
    EXPECT_EQ(ReadBmp(Path(name)), canvas.PersistentImage());
  }
  // Nothing else was written: no added suffix, no temporary files left.
  EXPECT_EQ(Entries().size(), 4);
}

TEST_F(SaveBmpTest, ReplacesAnExistingFile) {
  ASSERT_TRUE(WriteAll(Path("old.bmp"), "not a picture"));
  const CanvasResult result = canvas.SaveAsBmp(Path("old.bmp"));
  ASSERT_TRUE(result.has_value()) << result.error().toStdString();
  EXPECT_EQ(ReadBmp(Path("old.bmp")), canvas.PersistentImage());
}

TEST_F(SaveBmpTest, SavesThePersistentImageNotTheScreen) {
  const QImage figure = canvas.PersistentImage().copy();
  canvas.SetPersistentMode(false);
  canvas.PlotPoint(10, 3, 0x00FF00);
  ASSERT_NE(canvas.ScreenImage(), figure);
  ASSERT_TRUE(canvas.SaveAsBmp(Path("a.bmp")).has_value());
  EXPECT_EQ(ReadBmp(Path("a.bmp")), figure);
}

TEST_F(SaveBmpTest, NamesThatCannotBeWrittenFailAndKeepFiles) {
  ASSERT_TRUE(WriteAll(Path("plain"), "plain file"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  ASSERT_TRUE(WriteAll(Path("folder/inside"), "inside"));
  const QString names[] = {
      Path("missing/picture.bmp"),  // folder does not exist
      Path("plain/picture.bmp"),    // the "folder" is a regular file
      Path("folder"),               // a folder of that name
      QString(),                    // no name at all
  };
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const CanvasResult result = canvas.SaveAsBmp(name);
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(result.error_or(QString()).isEmpty());
  }
  EXPECT_EQ(ReadAll(Path("plain")), "plain file");
  EXPECT_EQ(ReadAll(Path("folder/inside")), "inside");
  EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
  EXPECT_EQ(Entries(), QStringList({"folder", "plain"}));
  EXPECT_EQ(QDir(Path("folder")).entryList(QDir::Files | QDir::Hidden), QStringList({"inside"}));
}

// A save that breaks off midway (the disk is full, the file may not grow)
// keeps the existing file's old bytes and leaves no temporary file behind.
#if defined(__linux__)
void ExpectFailedSaveKeepsOldFile(const Canvas& canvas, const QString& folder,
                                  const QString& reason) {
  const QString target = folder + "/picture.bmp";
  const QByteArray old(100, 'x');
  ASSERT_TRUE(WriteAll(target, old));
  const CanvasResult result = canvas.SaveAsBmp(target);
  EXPECT_FALSE(result.has_value());
  EXPECT_EQ(result.error_or(QString()).toStdString(), reason.toStdString());
  EXPECT_EQ(ReadAll(target), old);
  EXPECT_EQ(test::Entries(folder), QStringList({"picture.bmp"}));
}

// The system's words for a full disk reach the user.
TEST_F(SaveBmpTest, FullDiskKeepsTheOldFile) {
  ASSERT_TRUE(canvas.SetSize(640, 480).has_value());  // about 900 KB of BMP
  const test::SmallDisk disk(Path("small"), "200k");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  ExpectFailedSaveKeepsOldFile(canvas, Path("small"),
                               QStringLiteral("Zápis do souboru selhal: No space left on device"));
}

// With the file size limited, the writes fail midway (a large picture) or
// only at the end (a picture small enough to be written in one block).
TEST_F(SaveBmpTest, FileSizeLimitKeepsTheOldFile) {
  const struct {
    int width, height;
    rlim_t limit;
  } cases[] = {{640, 480, 8192}, {37, 23, 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ASSERT_TRUE(
        canvas.SetSize(static_cast<float>(c.width), static_cast<float>(c.height)).has_value());
    const test::FileSizeLimit limit(c.limit);
    ASSERT_TRUE(limit.Ok());
    ExpectFailedSaveKeepsOldFile(canvas, dir.path(),
                                 QStringLiteral("Zápis do souboru selhal: File too large"));
  }
}
#endif

}  // namespace
}  // namespace kresmar
