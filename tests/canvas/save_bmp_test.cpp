#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "canvas/canvas.h"

#if defined(__linux__)
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#endif

namespace kresmar {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small figure with an odd width, so the rows of the file need padding.
void DrawFigure(Canvas& canvas) {
  ASSERT_TRUE(canvas.SetSize(37, 23).ok);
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
  QStringList Entries() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                      QDir::Hidden);
  }

  QTemporaryDir dir;
  Canvas canvas;
};

TEST_F(SaveBmpTest, WritesThePersistentImageAs24BitBmpUnderTheGivenName) {
  const QString names[] = {"obrazek.bmp", "obrazek", "obrazek.png",
                           QStringLiteral("Obrázek s háčky.BMP")};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const CanvasResult result = canvas.SaveAsBmp(Path(name));
    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_TRUE(result.reason.isEmpty());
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
  ASSERT_TRUE(result.ok) << result.reason.toStdString();
  EXPECT_EQ(ReadBmp(Path("old.bmp")), canvas.PersistentImage());
}

TEST_F(SaveBmpTest, SavesThePersistentImageNotTheScreen) {
  const QImage figure = canvas.PersistentImage().copy();
  canvas.SetPersistentMode(false);
  canvas.PlotPoint(10, 3, 0x00FF00);
  ASSERT_NE(canvas.ScreenImage(), figure);
  ASSERT_TRUE(canvas.SaveAsBmp(Path("a.bmp")).ok);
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
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.isEmpty());
  }
  EXPECT_EQ(ReadAll(Path("plain")), "plain file");
  EXPECT_EQ(ReadAll(Path("folder/inside")), "inside");
  EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
  EXPECT_EQ(Entries(), QStringList({"folder", "plain"}));
  EXPECT_EQ(QDir(Path("folder")).entryList(QDir::Files | QDir::Hidden),
            QStringList({"inside"}));
}

// A save that breaks off midway (the disk is full, the file may not grow)
// keeps the existing file's old bytes and leaves no temporary file behind.
#if defined(__linux__)
void ExpectFailedSaveKeepsOldFile(const Canvas& canvas, const QString& folder) {
  const QString target = folder + "/picture.bmp";
  const QByteArray old(100, 'x');
  ASSERT_TRUE(WriteAll(target, old));
  const CanvasResult result = canvas.SaveAsBmp(target);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.reason.isEmpty());
  EXPECT_EQ(ReadAll(target), old);
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                   QDir::Hidden),
            QStringList({"picture.bmp"}));
}

TEST_F(SaveBmpTest, FullDiskKeepsTheOldFile) {
  ASSERT_TRUE(canvas.SetSize(640, 480).ok);  // about 900 KB of BMP
  const QString mountPoint = Path("small");
  ASSERT_TRUE(QDir(dir.path()).mkdir("small"));
  if (mount("tmpfs", mountPoint.toLocal8Bit().constData(), "tmpfs", 0,
            "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  }
  ExpectFailedSaveKeepsOldFile(canvas, mountPoint);
  EXPECT_EQ(umount(mountPoint.toLocal8Bit().constData()), 0);
}

// With the file size limited, the writes fail midway (a large picture) or
// only at the final flush (a picture small enough to sit in the write
// buffer until then).
TEST_F(SaveBmpTest, FileSizeLimitKeepsTheOldFile) {
  const struct {
    int width, height;
    rlim_t limit;
  } cases[] = {{640, 480, 8192}, {37, 23, 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ASSERT_TRUE(canvas.SetSize(static_cast<float>(c.width),
                               static_cast<float>(c.height)).ok);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ExpectFailedSaveKeepsOldFile(canvas, dir.path());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
}
#endif

}  // namespace
}  // namespace kresmar
