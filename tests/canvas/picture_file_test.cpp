// Picture files without any window: these tests run without an application
// object, as a program without a display uses the library.
#include "canvas/picture_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#endif

#include "support/file_util.h"
#include "support/sanitizers.h"

namespace kresmar {
namespace {

using test::Entries;
using test::ReadAll;
using test::WriteAll;

QImage Figure(int width, int height, bool noise) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(
          x, y,
          noise ? random.generate() | 0xff000000U : qRgb(x * 7 % 256, y * 3 % 256, (x ^ y) & 255));
    }
  }
  return image;
}

QByteArray BigEndian(quint32 value) {
  QByteArray out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (24 - 8 * i));
  return out;
}

quint32 ReadBigEndian(const QByteArray& bytes, qsizetype at) {
  quint32 value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

QByteArray Chunk(const QByteArray& type, const QByteArray& data) {
  return BigEndian(static_cast<quint32>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

struct PngChunk {
  QByteArray type;
  QByteArray data;
  bool crcOk;
};

// The chunks of a well-formed PNG, checked independently of the reader.
std::vector<PngChunk> Chunks(const QByteArray& png) {
  std::vector<PngChunk> chunks;
  qsizetype at = 8;
  while (at + 12 <= png.size()) {
    const quint32 length = ReadBigEndian(png, at);
    const QByteArray type = png.mid(at + 4, 4);
    const QByteArray data = png.mid(at + 8, length);
    chunks.push_back({type, data, Crc32(type + data) == ReadBigEndian(png, at + 8 + length)});
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size()) << "the chunks do not fill the file";
  return chunks;
}

RecipeReadResult ReadBytes(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return ReadPngRecipe(buffer);
}

// The kind of failure of a read and its reason; none when a recipe was read.
std::optional<RecipeReadError> KindOf(const RecipeReadResult& read) {
  if (read) return std::nullopt;
  return read.error().kind;
}
QString ReasonOf(const RecipeReadResult& read) { return read ? QString() : read.error().reason; }

TEST(Crc32Test, KnownValues) {
  EXPECT_EQ(Crc32(""), 0U);
  EXPECT_EQ(Crc32("123456789"), 0xcbf43926U);
  EXPECT_EQ(Crc32("IEND"), 0xae426082U);
  // A sum continued over pieces equals the sum of the whole.
  EXPECT_EQ(Crc32("6789", Crc32("12345")), 0xcbf43926U);
}

class PictureFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
};

TEST_F(PictureFileTest, PngKeepsTheRecipeByteForByte) {
  const QImage image = Figure(37, 23, false);
  QByteArray longRecipe;
  for (int i = 0; longRecipe.size() < 200000; ++i) {
    longRecipe += "řádek " + QByteArray::number(i) + " \t  ";
  }
  const QByteArray recipes[] = {
      "kresmar-recipe 1\ncombo1=7 - x  *  sin(C1)\n\n\tend\n",
      QStringLiteral("Vlastní barvy: ěščřžýáíé ŮÚ ďťň\r\npozadí=0\n").toUtf8(),
      longRecipe,
      QByteArray(kMaxRecipeBytes, 'x'),
  };
  // Qt's writer (no threads) and the strip encoder.
  for (const unsigned threads : {0U, 2U})
    for (const QByteArray& recipe : recipes) {
      SCOPED_TRACE(recipe.left(30).toStdString());
      SCOPED_TRACE(threads);
      const QString path = Path("picture.png");
      const PictureResult saved = SavePicture(image, path, PictureFormat::Png, recipe, kPictureDpi,
                                              kPngCompression, threads);
      ASSERT_TRUE(saved.has_value()) << saved.error().toStdString();

      const RecipeReadResult read = ReadPictureRecipe(path);
      ASSERT_TRUE(read.has_value()) << read.error().reason.toStdString();
      EXPECT_EQ(*read, recipe);

      // libpng reads the same picture and the same text.
      QImageReader reader(path, "PNG");
      const QImage back = reader.read();
      EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
      EXPECT_EQ(back.text(kRecipeKeyword), QString::fromUtf8(recipe));

      const QByteArray bytes = ReadAll(path);
      ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
      const std::vector<PngChunk> chunks = Chunks(bytes);
      ASSERT_GE(chunks.size(), 4U);
      for (const PngChunk& chunk : chunks) EXPECT_TRUE(chunk.crcOk) << chunk.type.toStdString();
      EXPECT_EQ(chunks.front().type, "IHDR");
      // The recipe goes in once, uncompressed, just before the image data.
      const auto idat = std::find_if(chunks.begin(), chunks.end(),
                                     [](const PngChunk& chunk) { return chunk.type == "IDAT"; });
      ASSERT_NE(idat, chunks.end());
      ASSERT_NE(idat, chunks.begin());
      EXPECT_EQ(std::prev(idat)->type, "iTXt");
      EXPECT_EQ(std::prev(idat)->data, QByteArray("Kresmar\0\0\0\0\0", 12) + recipe);
      EXPECT_EQ(std::count_if(chunks.begin(), chunks.end(),
                              [](const PngChunk& chunk) { return chunk.type == "iTXt"; }),
                1);
      EXPECT_EQ(chunks.back().type, "IEND");
    }
  EXPECT_EQ(Entries(dir.path()), QStringList({"picture.png"}));
}

TEST_F(PictureFileTest, FormatIsTheCallersNotTheNames) {
  const QImage image = Figure(37, 23, false);
  const struct {
    const char* name;
    PictureFormat format;
    const char* start;
  } cases[] = {
      {"a.bmp", PictureFormat::Png, "\x89PNG"},
      {"a", PictureFormat::Png, "\x89PNG"},
      {"b.png", PictureFormat::Bmp, "BM"},
      {"Obrázek", PictureFormat::Bmp, "BM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QString::fromUtf8(c.name));
    ASSERT_TRUE(SavePicture(image, path, c.format, "recept").has_value());
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith(c.start));
    QImageReader reader(path, c.format == PictureFormat::Png ? "PNG" : "BMP");
    EXPECT_EQ(reader.read().convertToFormat(QImage::Format_RGB32), image);
  }
  // A BMP has no place for the recipe: 24 bits a pixel, rows padded to 112.
  EXPECT_EQ(ReadAll(Path("b.png")).size(), 54 + 112 * 23);
  EXPECT_EQ(Entries(dir.path()).size(), 4);
}

// Both formats carry the resolution asked for (the window's 96 dpi unless
// told otherwise), whatever the image itself says.
TEST_F(PictureFileTest, WritesTheResolutionAskedFor) {
  QImage image = Figure(9, 7, false);
  image.setDotsPerMeterX(1234);
  image.setDotsPerMeterY(4321);
  const uchar* const pixels = image.constBits();
  const struct {
    int dpi;  // 0: not given
    quint32 dotsPerMetre;
  } cases[] = {{0, 3780}, {96, 3780}, {300, 11811}, {1, 39}, {100000, 3937008}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    const auto save = [&](const QString& name, PictureFormat format) {
      return c.dpi == 0 ? SavePicture(image, name, format, "r")
                        : SavePicture(image, name, format, "r", c.dpi);
    };
    ASSERT_TRUE(save(Path("a.png"), PictureFormat::Png).has_value());
    ASSERT_TRUE(save(Path("a.bmp"), PictureFormat::Bmp).has_value());
    int physChunks = 0;
    for (const PngChunk& chunk : Chunks(ReadAll(Path("a.png")))) {
      if (chunk.type != "pHYs") continue;
      ++physChunks;
      ASSERT_EQ(chunk.data.size(), 9);
      EXPECT_EQ(ReadBigEndian(chunk.data, 0), c.dotsPerMetre);
      EXPECT_EQ(ReadBigEndian(chunk.data, 4), c.dotsPerMetre);
      EXPECT_EQ(chunk.data[8], 1) << "unit: the metre";
    }
    EXPECT_EQ(physChunks, 1);
    // The BMP header holds them little-endian at 38 and 42.
    const QByteArray bmp = ReadAll(Path("a.bmp"));
    ASSERT_GE(bmp.size(), 54);
    const auto little = [&](qsizetype at) {
      quint32 value = 0;
      for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bmp[at + i]);
      return value;
    };
    EXPECT_EQ(little(38), c.dotsPerMetre);
    EXPECT_EQ(little(42), c.dotsPerMetre);
    EXPECT_EQ(QImage(Path("a.png")).convertToFormat(QImage::Format_RGB32),
              image.convertToFormat(QImage::Format_RGB32));
  }
  // The image itself is left as it was, pixels and all.
  EXPECT_EQ(image.dotsPerMeterX(), 1234);
  EXPECT_EQ(image.constBits(), pixels);
}

TEST_F(PictureFileTest, PngWithoutRecipeHasNoTextChunk) {
  ASSERT_TRUE(SavePicture(Figure(5, 5, false), Path("a.png"), PictureFormat::Png).has_value());
  for (const PngChunk& chunk : Chunks(ReadAll(Path("a.png")))) {
    EXPECT_NE(chunk.type, "iTXt");
  }
  const RecipeReadResult read = ReadPictureRecipe(Path("a.png"));
  EXPECT_EQ(KindOf(read), RecipeReadError::NoRecipe);
  EXPECT_EQ(ReasonOf(read), QStringLiteral("Obrázek PNG neobsahuje recept programu Kresmar."));
}

// Another program may have written the chunk compressed, as Qt itself does
// for text that is not Latin-1, and put other text chunks before it.
TEST_F(PictureFileTest, ReadsACompressedRecipeFromAnotherWriter) {
  const QString recipe = QStringLiteral("Vlastní barvy=1 ěščř x = ") + QString(3000, u'ž');
  {
    QImageWriter writer(Path("qt.png"), "PNG");
    writer.setText("Popis", QStringLiteral("jiný text ů"));
    writer.setText(kRecipeKeyword, recipe);
    ASSERT_TRUE(writer.write(Figure(8, 8, false)));
  }
  bool compressed = false;
  for (const PngChunk& chunk : Chunks(ReadAll(Path("qt.png")))) {
    if (chunk.type == "iTXt" && chunk.data.startsWith("Kresmar\0")) {
      compressed = chunk.data[8] == 1;
    }
  }
  ASSERT_TRUE(compressed) << "Qt wrote the chunk uncompressed; this case needs another writer";
  const RecipeReadResult read = ReadPictureRecipe(Path("qt.png"));
  ASSERT_TRUE(read.has_value()) << read.error().reason.toStdString();
  EXPECT_EQ(*read, recipe.toUtf8());
}

TEST_F(PictureFileTest, ReadErrors) {
  const QString goodPath = Path("good.png");
  ASSERT_TRUE(
      SavePicture(Figure(40, 30, true), goodPath, PictureFormat::Png, "recept").has_value());
  const QByteArray good = ReadAll(goodPath);
  const QByteArray signature("\x89PNG\r\n\x1a\n");
  const QByteArray ihdr = good.mid(8, 25);
  const QByteArray iend = good.right(12);
  const qsizetype recipeAt = good.indexOf("iTXtKresmar") - 4;  // 18 bytes of data
  ASSERT_GT(recipeAt, 0);
  auto withByte = [&](qsizetype at, char value) {
    QByteArray bytes = good;
    bytes[at] = value;
    return bytes;
  };
  auto recipeChunk = [](const QByteArray& afterKeyword) {
    return Chunk("iTXt", QByteArray("Kresmar\0", 8) + afterKeyword);
  };
  auto png = [&](const QByteArray& chunks) { return signature + ihdr + chunks + iend; };
  QByteArray bomb = qCompress(QByteArray(2 * kMaxRecipeBytes, 'a')).mid(4);
  ASSERT_LT(bomb.size(), kMaxCompressedRecipeBytes);

  const struct {
    const char* what;
    QByteArray bytes;
    RecipeReadError error;
    const char* reason;
  } cases[] = {
      {"empty file", "", RecipeReadError::NotPng, "Soubor není obrázek PNG."},
      {"half a signature", signature.left(5), RecipeReadError::NotPng, "není obrázek PNG"},
      {"another format", "BM6\0\0\0\0\0\0\0\0\0\0", RecipeReadError::NotPng, "není obrázek PNG"},
      {"signature only", signature, RecipeReadError::Damaged,
       "Obrázek PNG je poškozený: soubor je zkrácený."},
      {"cut in the picture data", good.left(good.size() / 2), RecipeReadError::Damaged,
       "soubor je zkrácený"},
      {"cut in the recipe", good.left(recipeAt + 20), RecipeReadError::Damaged,
       "soubor je zkrácený"},
      {"IEND without its checksum", good.left(good.size() - 4), RecipeReadError::Damaged,
       "soubor je zkrácený"},
      {"no IEND", good.left(good.size() - 12), RecipeReadError::Damaged, "soubor je zkrácený"},
      {"bad checksum in the header", withByte(20, 0x7f), RecipeReadError::Damaged,
       "blok IHDR má chybný kontrolní součet"},
      {"bad checksum in the recipe", withByte(recipeAt + 21, 'R'), RecipeReadError::Damaged,
       "blok iTXt má chybný kontrolní součet"},
      {"bad chunk type", withByte(12, '@'), RecipeReadError::Damaged, "neplatnou hlavičku"},
      {"length over 2^31 - 1", withByte(8, '\x80'), RecipeReadError::Damaged, "neplatnou hlavičku"},
      {"huge length, little data", png(BigEndian(0x7fffffffU) + "IDAT" + QByteArray(100, 'x')),
       RecipeReadError::Damaged, "soubor je zkrácený"},
      {"huge recipe chunk, little data",
       png(BigEndian(0x7fffffffU) + "iTXtKresmar" + QByteArray(200000, 'x')),
       RecipeReadError::Damaged, "soubor je zkrácený"},
      {"recipe over the limit",
       png(recipeChunk(QByteArray(4, '\0') + QByteArray(kMaxRecipeBytes + 1, 'x'))),
       RecipeReadError::Damaged, "recept je příliš dlouhý"},
      {"no recipe chunk", png(Chunk("iTXt", QByteArray("Jiny\0\0\0\0\0text", 13))),
       RecipeReadError::NoRecipe, "neobsahuje recept"},
      {"recipe after IEND", png({}) + recipeChunk(QByteArray(4, '\0') + "x"),
       RecipeReadError::NoRecipe, "neobsahuje recept"},
      {"keyword only", png(recipeChunk({})), RecipeReadError::Damaged, "neúplný"},
      {"unknown compression", png(recipeChunk(QByteArray("\2\0\0\0x", 5))),
       RecipeReadError::Damaged, "neznámou kompresi"},
      {"compressed garbage", png(recipeChunk(QByteArray("\1\0\0\0garbage", 11))),
       RecipeReadError::Damaged, "recept nelze rozbalit"},
      {"compressed, unpacks too long", png(recipeChunk(QByteArray("\1\0\0\0", 4) + bomb)),
       RecipeReadError::Damaged, "recept je příliš dlouhý"},
      {"compressed over the limit",
       png(recipeChunk(QByteArray("\1\0\0\0", 4) + QByteArray(kMaxCompressedRecipeBytes + 1, 'x'))),
       RecipeReadError::Damaged, "recept je příliš dlouhý"},
      {"not UTF-8", png(recipeChunk(QByteArray("\0\0\0\0a\xff", 6))), RecipeReadError::Damaged,
       "není text v UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Path("case.png");
    ASSERT_TRUE(WriteAll(path, c.bytes));
    for (const RecipeReadResult& read : {ReadPictureRecipe(path), ReadBytes(c.bytes)}) {
      EXPECT_EQ(KindOf(read), c.error);
      EXPECT_FALSE(read.has_value());
      EXPECT_TRUE(ReasonOf(read).contains(QString::fromUtf8(c.reason)))
          << ReasonOf(read).toStdString();
    }
  }

  // Where earlier versions put the recipe, after the image data, it is read
  // all the same.
  {
    const QByteArray chunk = good.mid(recipeAt, 30);
    QByteArray moved = good;
    moved.remove(recipeAt, chunk.size());
    moved.insert(moved.size() - 12, chunk);
    ASSERT_LT(moved.indexOf("IDAT"), moved.indexOf("iTXtKresmar"));
    const RecipeReadResult read = ReadBytes(moved);
    ASSERT_TRUE(read.has_value()) << read.error().reason.toStdString();
    EXPECT_EQ(*read, "recept");
  }

  // The first recipe counts; data after IEND is not read.
  const RecipeReadResult two = ReadBytes(
      png(recipeChunk(QByteArray(4, '\0') + "první") + recipeChunk(QByteArray(4, '\0') + "druhý")) +
      "garbage");
  ASSERT_TRUE(two.has_value()) << two.error().reason.toStdString();
  EXPECT_EQ(*two, "první");

  for (const QString& path : {Path("missing.png"), dir.path()}) {
    SCOPED_TRACE(path.toStdString());
    const RecipeReadResult read = ReadPictureRecipe(path);
    EXPECT_EQ(KindOf(read), RecipeReadError::Unreadable);
    EXPECT_TRUE(ReasonOf(read).startsWith(QStringLiteral("Soubor nelze otevřít pro čtení: ")))
        << ReasonOf(read).toStdString();
  }
}

// A recipe file is a PNG with its recipe or a recipe text on its own, told
// apart by how it begins, whatever its name.
TEST_F(PictureFileTest, ReadsARecipeFromAPictureOrATextFile) {
  ASSERT_TRUE(
      SavePicture(Figure(4, 4, false), Path("p.txt"), PictureFormat::Png, "Kresmar recipe 1\nZ 1\n")
          .has_value());
  const QByteArray text = QStringLiteral("Kresmar recipe 1\r\nCombo1 \"ž\"\n\n").toUtf8();
  const QByteArray mark("\xEF\xBB\xBF");
  const QByteArray longest = "Kresmar recipe 1\n" + QByteArray(kMaxRecipeBytes - 17, 'x');
  const struct {
    const char* what;
    QByteArray bytes;                      // empty: the PNG above
    std::optional<RecipeReadError> error;  // none: the recipe is read
    QByteArray recipe;                     // or part of the reason
  } cases[] = {
      {"a PNG, named .txt", {}, std::nullopt, "Kresmar recipe 1\nZ 1\n"},
      {"a text", text, std::nullopt, text},
      {"a text after a byte order mark", mark + text, std::nullopt, text},
      {"just the header", "Kresmar recipe ", std::nullopt, "Kresmar recipe "},
      {"the longest text", longest, std::nullopt, longest},
      {"a text one byte too long", longest + "y", RecipeReadError::Damaged,
       "Recept je delší než 1048576 bajtů."},
      {"a long text after the mark", mark + longest, std::nullopt, longest},
      {"not UTF-8", "Kresmar recipe 1\nCombo1 \"\xff\"\n", RecipeReadError::Damaged,
       "Recept není text v UTF-8."},
      {"empty", "", RecipeReadError::NotPng,
       "Soubor není obrázek PNG ani recept programu Kresmar."},
      {"a mark alone", mark, RecipeReadError::NotPng, "ani recept"},
      {"another text", "Kresmar\n", RecipeReadError::NotPng, "ani recept"},
      {"the header after a blank", " Kresmar recipe 1\n", RecipeReadError::NotPng, "ani recept"},
      {"the header in other case", "kresmar recipe 1\n", RecipeReadError::NotPng, "ani recept"},
      {"a damaged PNG", "\x89PNG\r\n\x1a\n\0\0", RecipeReadError::Damaged, "soubor je zkrácený"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = c.bytes.isNull() ? Path("p.txt") : Path("case");
    if (!c.bytes.isNull()) {
      ASSERT_TRUE(WriteAll(path, c.bytes));
    }
    QBuffer buffer;
    buffer.setData(ReadAll(path));
    buffer.open(QIODevice::ReadOnly);
    for (const RecipeReadResult& read : {ReadRecipeFile(path), ReadRecipeSource(buffer)}) {
      EXPECT_EQ(KindOf(read), c.error);
      if (!c.error) {
        EXPECT_EQ(read.value_or(QByteArray()), c.recipe);
      } else {
        EXPECT_TRUE(ReasonOf(read).contains(QString::fromUtf8(c.recipe)))
            << ReasonOf(read).toStdString();
      }
    }
  }
  // A picture's recipe is never read from a text.
  ASSERT_TRUE(WriteAll(Path("case"), text));
  EXPECT_EQ(KindOf(ReadPictureRecipe(Path("case"))), RecipeReadError::NotPng);
  EXPECT_EQ(KindOf(ReadRecipeFile(Path("missing"))), RecipeReadError::Unreadable);
}

TEST_F(PictureFileTest, FailedSavesKeepFilesAndLeaveNoTemporary) {
  const QImage image = Figure(37, 23, false);
  ASSERT_TRUE(WriteAll(Path("old.png"), "old bytes"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  const struct {
    QString name;
    QByteArray recipe;
    const char* reason;
  } cases[] = {
      {Path("missing/a.png"), "r", "Soubor nelze otevřít pro zápis: "},
      {Path("folder"), "r", "Soubor nelze otevřít pro zápis: "},
      {Path("old.png"), QByteArray(kMaxRecipeBytes + 1, 'x'),
       "Zápis do souboru selhal: recept je delší než 1048576 bajtů"},
      {Path("old.png"), "r", nullptr},  // a null image cannot be written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Bmp}) {
      const bool refusedRecipe = c.recipe.size() > kMaxRecipeBytes;
      if (refusedRecipe && format == PictureFormat::Bmp) continue;  // BMP ignores the recipe
      const PictureResult result =
          SavePicture(c.reason ? image : QImage(), c.name, format, c.recipe);
      EXPECT_FALSE(result.has_value());
      const QString reason = result.error_or(QString());
      if (c.reason) {
        EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.reason))) << reason.toStdString();
      } else {
        EXPECT_TRUE(reason.startsWith(QStringLiteral("Zápis do souboru selhal")))
            << reason.toStdString();
      }
    }
  }
  EXPECT_EQ(ReadAll(Path("old.png")), "old bytes");
  EXPECT_TRUE(Entries(Path("folder")).isEmpty());
  EXPECT_EQ(Entries(dir.path()), QStringList({"folder", "old.png"}));
}

#if defined(__linux__)
// An existing name that is no regular file is written into, never replaced:
// a reader on a named pipe gets the picture, a device stays a device. A
// link to a regular file replaces the file it leads to, which keeps its
// permissions.
TEST_F(PictureFileTest, WritesIntoDevicesAndPipesAndReplacesWhatLinksLeadTo) {
  const QImage image = Figure(64, 48, true);
  const QString expected = Path("expected.png");
  ASSERT_TRUE(SavePicture(image, expected, PictureFormat::Png, "recept").has_value());
  const QByteArray picture = ReadAll(expected);
  ASSERT_TRUE(QFile::remove(expected));

  // A named pipe, read from another thread while the picture is written.
  const QString pipe = Path("pipe.png");
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  QByteArray got;
  std::thread reader([&] {
    QFile in(pipe);
    if (in.open(QIODevice::ReadOnly)) got = in.readAll();
  });
  const PictureResult toPipe =
      SavePicture(image, FileName::FromText(pipe), PictureFormat::Png, "recept", kPictureDpi,
                  kPngCompression, 0, PipeReader::Wait);
  reader.join();
  EXPECT_TRUE(toPipe.has_value()) << toPipe.error().toStdString();
  EXPECT_EQ(got, picture);
  // Without a reader, and not told to wait for one, as the window saves: a
  // failure at once rather than a window that hangs.
  const PictureResult noReader = SavePicture(image, pipe, PictureFormat::Png, "recept");
  EXPECT_FALSE(noReader.has_value());
  EXPECT_EQ(noReader.error_or(QString()).toStdString(),
            "Soubor nelze otevřít pro zápis: No such device or address");

  // Character devices behind links: one that takes everything, one that is
  // always full. As root the devices are nodes of their own in the test's
  // folder, so that a save that replaced them could not harm the system's.
  const bool root = geteuid() == 0;
  const QString null = root ? Path("devices/null") : QStringLiteral("/dev/null");
  const QString full = root ? Path("devices/full") : QStringLiteral("/dev/full");
  if (root) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("devices"));
    ASSERT_EQ(mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
  }
  ASSERT_TRUE(QFile::link(null, Path("null.png")));
  ASSERT_TRUE(QFile::link(full, Path("full.bmp")));
  const PictureResult toNull = SavePicture(image, Path("null.png"), PictureFormat::Png, "r");
  EXPECT_TRUE(toNull.has_value()) << toNull.error().toStdString();
  const PictureResult toFull = SavePicture(image, Path("full.bmp"), PictureFormat::Bmp);
  EXPECT_FALSE(toFull.has_value());
  EXPECT_EQ(toFull.error_or(QString()).toStdString(),
            "Zápis do souboru selhal: No space left on device");
  EXPECT_EQ(QFileInfo(Path("null.png")).symLinkTarget(), null);
  EXPECT_EQ(QFileInfo(Path("full.bmp")).symLinkTarget(), full);
  for (const QString& device : {null, full}) {
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(device).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device.toStdString();
  }
  if (root) {
    EXPECT_TRUE(Entries(Path("devices")).isEmpty()) << "nothing but the two nodes";
  }

  // Links to a regular file, one relative through another absolute one.
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  const QString target = Path("real/picture.png");
  ASSERT_TRUE(WriteAll(target, "old"));
  ASSERT_TRUE(QFile::setPermissions(
      target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
  ASSERT_EQ(symlink("real/picture.png", QFile::encodeName(Path("relative.png")).constData()), 0);
  ASSERT_TRUE(QFile::link(Path("relative.png"), Path("absolute.png")));
  ASSERT_TRUE(SavePicture(image, Path("absolute.png"), PictureFormat::Png, "recept").has_value());
  EXPECT_EQ(ReadAll(target), picture);
  EXPECT_TRUE(QFileInfo(Path("absolute.png")).isSymLink());
  EXPECT_TRUE(QFileInfo(Path("relative.png")).isSymLink());
  struct stat replaced {};
  ASSERT_EQ(stat(QFile::encodeName(target).constData(), &replaced), 0);
  EXPECT_EQ(replaced.st_mode & 07777, 0640u);
  // A link that leads nowhere yet: the file comes where it points.
  ASSERT_TRUE(QFile::link(Path("real/new.png"), Path("dangling.png")));
  ASSERT_TRUE(SavePicture(image, Path("dangling.png"), PictureFormat::Png, "recept").has_value());
  EXPECT_EQ(ReadAll(Path("real/new.png")), picture);

  // The pipe is still a pipe (Entries() lists no special files).
  struct stat fifo {};
  ASSERT_EQ(stat(QFile::encodeName(pipe).constData(), &fifo), 0);
  EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
  QStringList entries = Entries(dir.path());
  entries.removeAll("devices");
  EXPECT_EQ(entries, QStringList({"absolute.png", "dangling.png", "full.bmp", "null.png", "real",
                                  "relative.png"}));
  EXPECT_EQ(Entries(Path("real")), QStringList({"new.png", "picture.png"}));
}

// File names are bytes on this system, and need not be UTF-8.
TEST_F(PictureFileTest, NamesThatAreNotUtf8ReachTheSystemUnchanged) {
  const QByteArray folder = QFile::encodeName(dir.path());
  const FileName name = FileName::FromSystem(folder + "/bad\xff.png");
  const FileName other = FileName::FromSystem(folder + "/bad\xfe.png");
  ASSERT_TRUE(SavePicture(Figure(5, 5, false), name, PictureFormat::Png, "recept").has_value());
  const RecipeReadResult read = ReadPictureRecipe(name);
  ASSERT_TRUE(read.has_value()) << read.error().reason.toStdString();
  EXPECT_EQ(*read, "recept");
  EXPECT_EQ(KindOf(ReadRecipeFile(other)), RecipeReadError::Unreadable);
  EXPECT_EQ(KindOfTarget(name), TargetKind::NewOrRegular);
  EXPECT_TRUE(ProbeFolder(name).has_value());
  // Qt itself cannot name the file, so it goes as it came.
  EXPECT_EQ(unlink((folder + "/bad\xff.png").constData()), 0);
  EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

#if !KRESMAR_TEST_ASAN
// What a save did in a child process that had `spare` bytes of memory left.
enum class SaveUnderLimit { Saved, Failed, BadReason, OldFileChanged, Crashed };

SaveUnderLimit SaveWithMemoryLeft(const QImage& image, const QString& folder, std::size_t spare,
                                  PictureFormat format) {
  const QString target = folder + "/picture";
  const pid_t child = fork();
  if (child == 0) {
    // The address space is capped a little above what the process has, and
    // what is left is taken in small blocks, of which `spare` bytes go back.
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    QFile statm("/proc/self/statm");
    statm.open(QIODevice::ReadOnly);
    const std::size_t pages = statm.readAll().split(' ').value(0).toULongLong();
    limit.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
    std::vector<void*> hoard;
    hoard.reserve(1u << 16);
    constexpr std::size_t kBlock = 16 * 1024;
    while (hoard.size() < hoard.capacity()) {
      void* block = std::malloc(kBlock);
      if (block == nullptr) break;
      std::memset(block, 1, kBlock);
      hoard.push_back(block);
    }
    for (std::size_t freed = 0; freed < spare && !hoard.empty(); freed += kBlock) {
      std::free(hoard.back());
      hoard.pop_back();
    }
    const PictureResult result = SavePicture(image, target, format, "recept");
    int status = 0;
    if (!result.has_value()) {
      status = 1;
      const QString& reason = result.error();
      if (reason.isEmpty() || reason.contains("Unknown error") ||
          (!reason.startsWith(QStringLiteral("Zápis do souboru selhal")) &&
           !reason.startsWith(QStringLiteral("Soubor nelze")))) {
        status = 2;
      }
    }
    for (void* block : hoard) std::free(block);
    // With the memory back, the old file is as it was or the new one whole.
    const QByteArray now = ReadAll(target);
    if (result.has_value() ? QImage::fromData(now).convertToFormat(QImage::Format_RGB32) != image
                           : now != "old bytes") {
      status = 3;
    }
    if (Entries(folder).size() != 1) status = 3;
    _exit(status);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return SaveUnderLimit::Crashed;
  }
  switch (WEXITSTATUS(status)) {
    case 0:
      return SaveUnderLimit::Saved;
    case 1:
      return SaveUnderLimit::Failed;
    case 2:
      return SaveUnderLimit::BadReason;
    case 3:
      return SaveUnderLimit::OldFileChanged;
    default:
      return SaveUnderLimit::Crashed;
  }
}

// Short of memory anywhere in a save, the save fails with a reason, the old
// file stays and the program goes on; with enough memory it saves.
TEST_F(PictureFileTest, ASaveShortOfMemoryFailsAndKeepsTheOldFile) {
  const QImage image = Figure(512, 512, true);
  for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Bmp}) {
    int failed = 0;
    for (const std::size_t spare :
         {std::size_t{0}, std::size_t{16} << 10, std::size_t{64} << 10, std::size_t{256} << 10,
          std::size_t{1} << 20, std::size_t{32} << 20}) {
      SCOPED_TRACE(testing::Message() << (format == PictureFormat::Png ? "PNG" : "BMP") << ", "
                                      << spare << " bytes left");
      ASSERT_TRUE(WriteAll(Path("picture"), "old bytes"));
      const SaveUnderLimit done = SaveWithMemoryLeft(image, dir.path(), spare, format);
      EXPECT_TRUE(done == SaveUnderLimit::Saved || done == SaveUnderLimit::Failed)
          << static_cast<int>(done);
      failed += done == SaveUnderLimit::Failed;
      // Nothing taken back from the hoard: the save cannot have had memory.
      if (spare == 0) {
        EXPECT_EQ(done, SaveUnderLimit::Failed);
      }
      if (spare == std::size_t{32} << 20) {
        EXPECT_EQ(done, SaveUnderLimit::Saved);
      }
    }
    EXPECT_GT(failed, 0);
  }
}
#endif

// Saves into `folder` over an existing file and expects the system's reason.
void ExpectSaveFailsWith(PictureFormat format, const QImage& image, const QString& folder,
                         const QString& reason) {
  const QString target = folder + "/picture";
  const QByteArray old(100, 'x');
  ASSERT_TRUE(WriteAll(target, old));
  const PictureResult result = SavePicture(image, target, format, "recept");
  EXPECT_FALSE(result.has_value());
  EXPECT_EQ(result.error_or(QString()).toStdString(), reason.toStdString());
  EXPECT_EQ(ReadAll(target), old);
  EXPECT_EQ(Entries(folder), QStringList({"picture"}));
}

// A disk that fills up during the save: the default 640 x 480 picture (900
// KB as BMP, as much as PNG when it is noise) on a 200 KB file system.
TEST_F(PictureFileTest, FullDiskGivesTheSystemsReason) {
  const test::SmallDisk disk(Path("small"), "200k");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  const QImage image = Figure(640, 480, true);
  for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Png}) {
    ExpectSaveFailsWith(format, image, Path("small"),
                        QStringLiteral("Zápis do souboru selhal: No space left on device"));
  }
}

// With the file size limited the writes fail midway (a large picture) or at
// the end (a picture small enough to be written in one block).
TEST_F(PictureFileTest, FileSizeLimitGivesTheSystemsReason) {
  const struct {
    int width, height;
    rlim_t limit;
  } cases[] = {{640, 480, 8192}, {37, 23, 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const QImage image = Figure(c.width, c.height, true);
    const test::FileSizeLimit limit(c.limit);
    ASSERT_TRUE(limit.Ok());
    for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Png}) {
      ExpectSaveFailsWith(format, image, dir.path(),
                          QStringLiteral("Zápis do souboru selhal: File too large"));
    }
  }
}
#endif

}  // namespace
}  // namespace kresmar
