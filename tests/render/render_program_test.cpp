// kresmar-render run as a program, with no display: what it writes, what it
// refuses, and the recipe it leaves in a PNG.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <functional>
#include <string>
#include <vector>

#include "canvas/picture_file.h"
#include "canvas/png_chunk.h"
#include "engine/formulas.h"
#include "engine/recipe.h"
#include "render/density.h"
#include "render/memory_limit.h"
#include "render/render_figure.h"
#include "support/file_util.h"
#include "support/render_program.h"
#include "support/sanitizers.h"

#if defined(__linux__)
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace kresmar {
namespace {

using test::Finished;
using test::Render;

std::optional<Recipe> RecipeOf(const QString& png) {
  const kresmar::RecipeReadResult read = ReadPictureRecipe(png);
  EXPECT_TRUE(read.has_value()) << read.error().reason.toStdString();
  const RecipeParseResult parsed = ReadRecipe(read.value_or(QByteArray()).toStdString());
  EXPECT_TRUE(parsed.has_value()) << parsed.error();
  if (!parsed) return std::nullopt;
  return *parsed;
}

using RenderProgram = test::RenderProgramTest;

TEST_F(RenderProgram, HelpAndVersionPrintAndSucceed) {
  const Finished help = Render({QStringLiteral("--help")}, dir_.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith(QStringLiteral("Použití: kresmar-render [volby] VÝSTUP")));
  EXPECT_EQ(help.err, QString());
  const Finished version = Render({QStringLiteral("--version")}, dir_.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, QStringLiteral("kresmar-render %1\n")
                             .arg(QString::fromUtf8(ProgramVersion().data(),
                                                    qsizetype(ProgramVersion().size()))));
  EXPECT_TRUE(test::Entries(dir_.path()).isEmpty());
}

// Every refusal: one line on standard error, its exit status, and nothing
// left in the folder.
TEST_F(RenderProgram, RefusesBadInputAndWritesNothing) {
  QFile text(Path(QStringLiteral("text.png")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture\n");
  text.close();
  QImage plain(4, 4, QImage::Format_RGB32);
  plain.fill(Qt::red);
  ASSERT_TRUE(plain.save(Path(QStringLiteral("plain.png")), "PNG"));
  ASSERT_TRUE(SavePicture(plain, Path(QStringLiteral("future.png")), PictureFormat::Png,
                          QByteArrayLiteral("Kresmar recipe 2\nZoomX 100\n"))
                  .has_value());
  ASSERT_TRUE(SavePicture(plain, Path(QStringLiteral("missing.png")), PictureFormat::Png,
                          QByteArrayLiteral("Kresmar recipe 1\nZoomX 100\n"))
                  .has_value());
  // A compressed recipe chunk whose data is damaged, before the end of a
  // whole PNG: Qt's unpacking would say so on its own as well.
  {
    QByteArray bytes = test::ReadAll(Path(QStringLiteral("plain.png")));
    const QByteArray data = QByteArray("iTXtKresmar\0\1\0\0\0garbage", 23);
    QByteArray chunk;
    for (const quint32 value : {quint32(data.size() - 4)}) {
      for (int i = 3; i >= 0; --i) chunk.append(static_cast<char>(value >> (8 * i)));
    }
    chunk += data;
    const quint32 crc = Crc32(data);
    for (int i = 3; i >= 0; --i) chunk.append(static_cast<char>(crc >> (8 * i)));
    bytes.insert(bytes.size() - 12, chunk);
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("garbled.png")), bytes));
  }
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.png")));
  const QStringList before = test::Entries(dir_.path());

  struct Case {
    QStringList args;
    int status;
    QString message;  // part of the line
  };
  const QString out = QStringLiteral("out.png");
  const QString file = QFileInfo(Path(QStringLiteral("text.png"))).canonicalFilePath();
  const std::vector<Case> cases = {
      {{}, 2, QStringLiteral("Chybí výstupní soubor")},
      {{QStringLiteral("out.jpg")}, 2, QStringLiteral("příponu .png, .bmp nebo .svg")},
      {{QStringLiteral("--print-recipe"), QStringLiteral("text.png")},
       1,
       QStringLiteral("text.png")},
      {{QStringLiteral("a.png"), QStringLiteral("b.bmp")}, 2, QStringLiteral("jen jeden")},
      {{QStringLiteral("--zoom"), QStringLiteral("5"), out},
       2,
       QStringLiteral("Neznámá volba --zoom")},
      {{QStringLiteral("--zoom-x"), QStringLiteral("abc"), out},
       2,
       QStringLiteral("--zoom-x: „abc“")},
      {{QStringLiteral("--centre=320"), out}, 2, QStringLiteral("--centre")},
      {{QStringLiteral("--passes"), QStringLiteral("-3"), out}, 2, QStringLiteral("--passes")},
      {{QStringLiteral("--seed"), QStringLiteral("x"), out}, 2, QStringLiteral("--seed")},
      {{QStringLiteral("--size"), QStringLiteral("32768x10"), out},
       2,
       QStringLiteral("příliš velký")},
      {{QStringLiteral("--size"), QStringLiteral("100x40000"), out},
       2,
       QStringLiteral("příliš velký")},
      {{QStringLiteral("--density"), QStringLiteral("2"), QStringLiteral("--passes"),
        QStringLiteral("3"), out},
       2,
       QStringLiteral("nelze zadat spolu")},
      {{QStringLiteral("--increment-1"), QStringLiteral("0.001"), QStringLiteral("--increment-2"),
        QStringLiteral("0.007"), out},
       2,
       QStringLiteral("volbou --passes")},
      {{QStringLiteral("--recipe"), QStringLiteral("none.png"), out},
       1,
       QStringLiteral("none.png")},
      {{QStringLiteral("--recipe"), QStringLiteral("text.png"), out},
       1,
       QStringLiteral("text.png")},
      {{QStringLiteral("--recipe"), QStringLiteral("plain.png"), out},
       1,
       QStringLiteral("plain.png")},
      {{QStringLiteral("--recipe"), QStringLiteral("future.png"), out},
       1,
       QStringLiteral("verze 2")},
      {{QStringLiteral("--recipe"), QStringLiteral("missing.png"), out},
       1,
       QStringLiteral("chybí pole ProgramVersion")},
      {{QStringLiteral("--recipe"), QStringLiteral("folder.png"), out},
       1,
       QStringLiteral("folder.png")},
      {{QStringLiteral("--recipe"), QStringLiteral("garbled.png"), out},
       1,
       QStringLiteral("recept nelze rozbalit")},
      {{QStringLiteral("--verify"), QStringLiteral("garbled.png")},
       1,
       QStringLiteral("recept nelze rozbalit")},
      {{QStringLiteral("--scale"), QStringLiteral("0"), out}, 2, QStringLiteral("--scale: „0“")},
      {{QStringLiteral("--scale=-1"), out}, 2, QStringLiteral("--scale")},
      {{QStringLiteral("--scale=52"), out}, 2, QStringLiteral("33280 × 24960 bodů")},
      // K as a float: 0 (no picture could be read back) or beyond any float.
      {{QStringLiteral("--scale=1e-50"), out}, 2, QStringLiteral("--scale: „1e-50“")},
      {{QStringLiteral("--scale=1e39"), out}, 2, QStringLiteral("--scale: „1e39“")},
      {{QStringLiteral("--print=40x30"), out}, 2, QStringLiteral("--print: „40x30“")},
      {{QStringLiteral("--print=0x30cm"), out}, 2, QStringLiteral("--print")},
      {{QStringLiteral("--print=300x300cm"), out}, 2, QStringLiteral("35433 × 35433 bodů")},
      {{QStringLiteral("--print=4x3cm"), QStringLiteral("--scale=2"), out},
       2,
       QStringLiteral("nelze použít spolu")},
      {{QStringLiteral("--print=4x3cm"), QStringLiteral("--frames=3"), QStringLiteral("--animate"),
        QStringLiteral("zoom-x=1:9"), QStringLiteral("f-%02d.png")},
       2,
       QStringLiteral("--print k animaci nepatří")},
      {{QStringLiteral("--pens=3"), out}, 2, QStringLiteral("--pens patří k výstupu SVG")},
      {{QStringLiteral("--pens=0"), QStringLiteral("a.svg")}, 2, QStringLiteral("--pens: „0“")},
      {{QStringLiteral("--margin=5"), QStringLiteral("a.svg")},
       2,
       QStringLiteral("--margin patří k --print")},
      {{QStringLiteral("--print=20x20mm"), QStringLiteral("--dpi=600"), QStringLiteral("a.svg")},
       2,
       QStringLiteral("--dpi s --print patří k obrázku z bodů")},
      {{QStringLiteral("--style=density"), QStringLiteral("a.svg")},
       2,
       QStringLiteral("--style patří k obrázku")},
      {{QStringLiteral("--print=20x20mm"), QStringLiteral("--margin=10"), QStringLiteral("a.svg")},
       2,
       QStringLiteral("žádné místo")},
      {{QStringLiteral("--format=svg"), out}, 2, QStringLiteral("neodpovídá příponě")},
      // Every pass of a figure with scatter is a point of its own.
      {{QStringLiteral("--scatter-x=1"), QStringLiteral("--passes=100000000000"),
        QStringLiteral("--work-limit=100000000000"), QStringLiteral("a.svg")},
       2,
       QStringLiteral("SVG z 100000000000 bodů")},
      {{QStringLiteral("nowhere/out.png")}, 1, QStringLiteral("neexistuje")},
      // A file where a folder of the path should be, named as the
      // program's folder names it.
      {{QStringLiteral("text.png/out.png")},
       1,
       QStringLiteral("vede přes soubor „%1“, který není složka").arg(file)},
      {{QStringLiteral("text.png/deeper/out.png")},
       1,
       QStringLiteral("vede přes soubor „%1“, který není složka").arg(file)},
      {{QStringLiteral("--frames=2"), QStringLiteral("--animate"), QStringLiteral("zoom-x=1:9"),
        QStringLiteral("text.png/f-%02d.png")},
       1,
       QStringLiteral("vede přes soubor „%1“").arg(file)},
      {{QStringLiteral("folder.png")}, 1, QStringLiteral("je složka")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Finished run = Render(c.args, dir_.path());
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kresmar-render: "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(test::Entries(dir_.path()), before);
  }
}

#if defined(__linux__)
// A folder the renderer may not write to (not for root, whom nothing stops),
// and an image that cannot be allocated under a small address space limit.
TEST_F(RenderProgram, RefusesAnUnwritableFolderAndAnImageTooLargeForMemory) {
  const QString locked = Path(QStringLiteral("locked"));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("locked")));
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  if (geteuid() != 0) {
    const Finished run = Render({QStringLiteral("locked/out.png")}, dir_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("nelze zapisovat"))) << run.err.toStdString();
    EXPECT_TRUE(test::Entries(locked).isEmpty());
  }
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

#if KRESMAR_TEST_ASAN
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  // The program with its libraries (FFmpeg's among them) maps about 300 MB
  // before it draws; 400 MB leaves too little for the 256 MB picture.
  QProcess process;
  process.setWorkingDirectory(dir_.path());
  process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                            QStringLiteral("ulimit -v 400000 && exec \"$0\" --size "
                                                           "8192x8192 --passes 1 big.png"),
                                            QStringLiteral(KRESMAR_RENDER_PROGRAM)});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QString err = QString::fromUtf8(process.readAllStandardError());
  EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("není dost paměti"))) << err.toStdString();
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("big.png"))));
}
#endif

// The options go into the PNG's recipe; --recipe of that PNG draws the same
// picture again, and options override the recipe's settings.
TEST_F(RenderProgram, RecipeWrittenAndReadBackGivesTheSameSettingsAndPicture) {
  const Finished first = Render({QStringLiteral("--x-formula"),
                                 QStringLiteral("5"),
                                 QStringLiteral("--y-formula"),
                                 QStringLiteral("4 - vlastní = text"),
                                 QStringLiteral("--colour-scheme=4"),
                                 QStringLiteral("--red"),
                                 QStringLiteral("4"),
                                 QStringLiteral("--green"),
                                 QStringLiteral("99"),
                                 QStringLiteral("--blue"),
                                 QStringLiteral("7"),
                                 QStringLiteral("--zoom-x"),
                                 QStringLiteral("150"),
                                 QStringLiteral("--zoom-y"),
                                 QStringLiteral("-80"),
                                 QStringLiteral("--centre"),
                                 QStringLiteral("300.5,200"),
                                 QStringLiteral("--scatter-x"),
                                 QStringLiteral("3"),
                                 QStringLiteral("--scatter-y"),
                                 QStringLiteral("0.5"),
                                 QStringLiteral("--increment-1"),
                                 QStringLiteral("0.03"),
                                 QStringLiteral("--increment-2"),
                                 QStringLiteral("1.6"),
                                 QStringLiteral("--size"),
                                 QStringLiteral("500x400"),
                                 QStringLiteral("--background"),
                                 QStringLiteral("#203040"),
                                 QStringLiteral("--seed"),
                                 QStringLiteral("4242"),
                                 QStringLiteral("--passes"),
                                 QStringLiteral("20000"),
                                 QStringLiteral("first.png")},
                                dir_.path());
  ASSERT_EQ(first.status, 0) << first.err.toStdString();
  EXPECT_EQ(first.err, QString());
  const std::optional<Recipe> recipe = RecipeOf(Path(QStringLiteral("first.png")));
  ASSERT_TRUE(recipe.has_value());
  EXPECT_EQ(recipe->boxes[0], ListTexts(Catalogue::XFormula)[4]);
  EXPECT_EQ(recipe->boxes[1], "4 - vlastní = text");
  EXPECT_EQ(recipe->boxes[2], ListTexts(Catalogue::ColourScheme)[3]);
  EXPECT_EQ(recipe->boxes[3], ListTexts(Catalogue::Channel)[3]);
  EXPECT_EQ(recipe->boxes[4], "99");
  EXPECT_EQ(recipe->boxes[5], ListTexts(Catalogue::Channel)[6]);
  EXPECT_EQ(recipe->boxes[6], "3");
  EXPECT_EQ(recipe->boxes[7], "0.5");
  EXPECT_FALSE(recipe->customColours);
  EXPECT_EQ(recipe->zoomX, 150.0f);
  EXPECT_EQ(recipe->zoomY, -80.0f);
  EXPECT_TRUE(recipe->manualCentre);
  EXPECT_EQ(recipe->centreX, 300.5f);
  EXPECT_EQ(recipe->centreY, 200.0f);
  EXPECT_EQ(recipe->increment1, 0.03f);
  EXPECT_EQ(recipe->increment2, 1.6f);
  EXPECT_EQ(recipe->counter1StepText, "0.03");
  EXPECT_EQ(recipe->counter2Multiplier, 1.0f);
  EXPECT_EQ(recipe->pictureWidth, 500.0f);
  EXPECT_EQ(recipe->pictureHeight, 400.0f);
  EXPECT_EQ(recipe->background, 0x20 + 256 * 0x30 + 65536 * 0x40);
  EXPECT_EQ(recipe->seed, 4242u);
  EXPECT_EQ(recipe->passes, 20000u);
  EXPECT_FALSE(recipe->changed);
  EXPECT_EQ(recipe->startDraws, 0u);
  // Colour scheme 4 takes a number on every pass, the scatter two more.
  ASSERT_TRUE(recipe->atSave.has_value());
  EXPECT_EQ(recipe->atSave->draws, 60000u);
  EXPECT_EQ(recipe->programVersion, ProgramVersion());
  // The counters at the end: 20000 passes of 0.03 and 1.6.
  EXPECT_FLOAT_EQ(recipe->c1, 240.0f);
  EXPECT_FLOAT_EQ(recipe->c2, 320.0f);

  const QImage picture(Path(QStringLiteral("first.png")));
  ASSERT_EQ(picture.size(), QSize(500, 400));

  // The recipe alone, as BMP: the same pixels.
  const Finished again =
      Render({QStringLiteral("--recipe"), QStringLiteral("first.png"), QStringLiteral("again.BMP")},
             dir_.path());
  ASSERT_EQ(again.status, 0) << again.err.toStdString();
  const QImage replayed(Path(QStringLiteral("again.BMP")), "BMP");
  EXPECT_EQ(replayed.convertToFormat(QImage::Format_RGB32),
            picture.convertToFormat(QImage::Format_RGB32));

  // Another seed changes the scatter and the colours; the rest stays.
  const Finished other =
      Render({QStringLiteral("--recipe"), QStringLiteral("first.png"), QStringLiteral("--seed"),
              QStringLiteral("1"), QStringLiteral("--zoom-x"), QStringLiteral("-150"),
              QStringLiteral("other.png")},
             dir_.path());
  ASSERT_EQ(other.status, 0) << other.err.toStdString();
  const std::optional<Recipe> otherRecipe = RecipeOf(Path(QStringLiteral("other.png")));
  ASSERT_TRUE(otherRecipe.has_value());
  Recipe expected = *recipe;
  expected.seed = 1;
  expected.zoomX = -150;
  // Where the drawing stood at the end depends on the seed through the
  // colours; the numbers drawn do not.
  ASSERT_TRUE(recipe->atSave.has_value());
  ASSERT_TRUE(otherRecipe->atSave.has_value());
  EXPECT_EQ(otherRecipe->atSave->draws, recipe->atSave->draws);
  expected.atSave = otherRecipe->atSave;
  EXPECT_EQ(*otherRecipe, expected);
  EXPECT_NE(QImage(Path(QStringLiteral("other.png"))), picture);
}

// A copy of a picture with its recipe changed by `change` and `pixels`
// pixels made white.
void Rewrite(const QString& from, const QString& to, const std::function<void(Recipe&)>& change,
             int pixels = 0) {
  std::optional<Recipe> recipe = RecipeOf(from);
  ASSERT_TRUE(recipe.has_value());
  change(*recipe);
  QImage image = QImage(from).convertToFormat(QImage::Format_RGB32);
  for (int i = 0; i < pixels; ++i) image.setPixel(i, i, 0xFFFFFFFFu);
  ASSERT_TRUE(
      SavePicture(image, to, PictureFormat::Png, QByteArray::fromStdString(WriteRecipe(*recipe)))
          .has_value());
}

// --verify draws a picture's recipe and compares it with the picture's own
// pixels; a recipe that says its picture was drawn with changing settings
// gets a warning first, and with --strict nothing is drawn.
TEST_F(RenderProgram, VerifyComparesAndChangedRecipesWarn) {
  ASSERT_EQ(
      Render({QStringLiteral("--passes=20000"), QStringLiteral("good.png")}, dir_.path()).status,
      0);
  const QString good = Path(QStringLiteral("good.png"));
  const auto same = [](Recipe&) {};
  Rewrite(good, Path(QStringLiteral("touched.png")), same, 3);
  Rewrite(good, Path(QStringLiteral("changed.png")), [](Recipe& r) { r.changed = true; });
  Rewrite(
      good, Path(QStringLiteral("changed-touched.png")), [](Recipe& r) { r.changed = true; }, 5);
  // Recipes of an older writer, without the state at the save that a pass
  // count must agree with.
  Rewrite(good, Path(QStringLiteral("longer.png")), [](Recipe& r) {
    r.passes += 10000;
    r.atSave.reset();
  });
  Rewrite(good, Path(QStringLiteral("endless.png")), [](Recipe& r) {
    r.passes = 9223372036854775808u;
    r.atSave.reset();
  });
  Rewrite(good, Path(QStringLiteral("wider.png")), [](Recipe& r) {
    r.pictureWidth = 641;
    r.centreX = 320;
  });

  // A chunk another program might write that libpng warns about when it
  // reads the pixels: a gamma of 0, just after the header.
  {
    QByteArray bytes = test::ReadAll(good);
    const QByteArray data("gAMA\0\0\0\0", 8);
    QByteArray chunk("\0\0\0\4", 4);
    chunk += data;
    const quint32 crc = Crc32(data);
    for (int i = 3; i >= 0; --i) chunk.append(static_cast<char>(crc >> (8 * i)));
    bytes.insert(33, chunk);
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("gamma.png")), bytes));
  }

  const QString warning = QStringLiteral("kresmar-render: varování: Obrázek „changed");
  const struct {
    QStringList args;
    int status;
    QString out;           // the start of standard output
    QStringList errLines;  // the start of each line of standard error
  } cases[] = {
      {{QStringLiteral("--verify"), QStringLiteral("good.png")},
       0,
       QStringLiteral("„good.png“: shodný, všech 307200 bodů odpovídá receptu.\n"),
       {}},
      {{QStringLiteral("--verify=gamma.png")}, 0, QStringLiteral("„gamma.png“: shodný"), {}},
      {{QStringLiteral("--verify=touched.png"), QStringLiteral("--quiet")},
       1,
       {},
       {QStringLiteral("kresmar-render: „touched.png“: 3 z 307200 bodů se liší od receptu.")}},
      {{QStringLiteral("--verify=longer.png")},
       1,
       {},
       {QStringLiteral("kresmar-render: „longer.png“: ")}},
      {{QStringLiteral("--verify=wider.png")},
       1,
       {},
       {QStringLiteral(
           "kresmar-render: „wider.png“: obrázek má 640 × 480 bodů, recept 641 × 480.")}},
      // A changed recipe that does describe its picture: the warning, then
      // the result.
      {{QStringLiteral("--verify=changed.png")},
       0,
       QStringLiteral("„changed.png“: shodný"),
       {warning}},
      {{QStringLiteral("--verify=changed-touched.png")},
       1,
       {},
       {warning, QStringLiteral("kresmar-render: „changed-touched.png“: 5 z 307200")}},
      {{QStringLiteral("--quiet"), QStringLiteral("--verify=changed.png")},
       0,
       QStringLiteral("„changed.png“: shodný"),
       {}},
      {{QStringLiteral("--strict"), QStringLiteral("--verify=changed.png")},
       1,
       {},
       {QStringLiteral("kresmar-render: Obrázek „changed.png“ nebyl nakreslen s jedním "
                       "nastavením (Changed 1); s volbou --strict se nekreslí.")}},
      {{QStringLiteral("--recipe=changed.png"), QStringLiteral("out.png")}, 0, {}, {warning}},
      {{QStringLiteral("--recipe=changed.png"), QStringLiteral("--quiet"),
        QStringLiteral("out.png")},
       0,
       {},
       {}},
      {{QStringLiteral("--strict"), QStringLiteral("--recipe=changed.png"),
        QStringLiteral("--quiet"), QStringLiteral("refused.png")},
       1,
       {},
       {QStringLiteral("kresmar-render: Obrázek „changed.png“ nebyl nakreslen")}},
      {{QStringLiteral("--strict"), QStringLiteral("--recipe=good.png"),
        QStringLiteral("strict.png")},
       0,
       {},
       {}},
      {{QStringLiteral("--verify=plain.png")},
       1,
       {},
       {QStringLiteral("kresmar-render: Recept z „plain.png“")}},
      // A pass count whose random numbers would not fit 64 bits is not
      // drawn; --passes may give another.
      {{QStringLiteral("--recipe=endless.png"), QStringLiteral("refused.png")},
       2,
       {},
       {QStringLiteral("kresmar-render: Počet průchodů 9223372036854775808 nelze nakreslit: "
                       "nejvýše 9223372036854775807")}},
      {{QStringLiteral("--verify=endless.png")},
       2,
       {},
       {QStringLiteral("kresmar-render: Počet průchodů receptu 9223372036854775808 nelze")}},
      {{QStringLiteral("--recipe=endless.png"), QStringLiteral("--passes=5"),
        QStringLiteral("five.png")},
       0,
       {},
       {}},
      // A formula text that selects no formula draws, and says so.
      {{QStringLiteral("--x-formula=hello"), QStringLiteral("--passes=5"), QStringLiteral("x.png")},
       0,
       {},
       {QStringLiteral("kresmar-render: varování: text „hello“ pole X algoritmus "
                       "nevybírá žádnou položku")}},
      {{QStringLiteral("--quiet"), QStringLiteral("--y-formula=9"), QStringLiteral("--passes=5"),
        QStringLiteral("y.png")},
       0,
       {},
       {}},
  };
  QImage plain(4, 4, QImage::Format_RGB32);
  plain.fill(Qt::red);
  ASSERT_TRUE(plain.save(Path(QStringLiteral("plain.png")), "PNG"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Finished run = Render(c.args, dir_.path());
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.toStdString();
    if (c.out.isEmpty()) {
      EXPECT_EQ(run.out, QString());
    }
    QStringList lines = run.err.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.takeLast(), QString()) << "every line ends";
    EXPECT_EQ(lines.size(), c.errLines.size()) << run.err.toStdString();
    for (qsizetype i = 0; i < std::min(lines.size(), c.errLines.size()); ++i) {
      EXPECT_TRUE(lines[i].startsWith(c.errLines[i])) << lines[i].toStdString();
    }
  }
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("refused.png"))));
  // Drawn from a changed recipe, the new picture is exactly its settings.
  const std::optional<Recipe> out = RecipeOf(Path(QStringLiteral("out.png")));
  ASSERT_TRUE(out.has_value());
  EXPECT_FALSE(out->changed);
  EXPECT_EQ(Render({QStringLiteral("--verify=out.png")}, dir_.path()).status, 0);
  EXPECT_EQ(QImage(Path(QStringLiteral("strict.png"))), QImage(good));
}

// The recipe outside the picture: printed, kept as a text file of any name
// and drawn from it; the picture itself written to standard output.
TEST_F(RenderProgram, RecipesAsTextAndPicturesOnStandardOutput) {
  ASSERT_EQ(Render({QStringLiteral("--passes=3000"), QStringLiteral("--scatter-x=2"),
                    QStringLiteral("a.png")},
                   dir_.path())
                .status,
            0);
  const RecipeReadResult stored = ReadPictureRecipe(Path(QStringLiteral("a.png")));
  ASSERT_TRUE(stored.has_value());

  const Finished printed =
      Render({QStringLiteral("--print-recipe"), QStringLiteral("a.png")}, dir_.path());
  EXPECT_EQ(printed.status, 0) << printed.err.toStdString();
  EXPECT_EQ(printed.outBytes, *stored);
  EXPECT_EQ(printed.err, QString());

  // Edited by hand: another line end, a field moved, a comment-like field
  // the reader skips; named as nobody would name a picture.
  QByteArray edited = *stored;
  edited.replace("\n", "\r\n");
  edited.append("Note \"kept in version control\"\r\n");
  ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("figure.recipe")), edited));
  const Finished fromText =
      Render({QStringLiteral("--recipe=figure.recipe"), QStringLiteral("b.png")}, dir_.path());
  ASSERT_EQ(fromText.status, 0) << fromText.err.toStdString();
  EXPECT_EQ(QImage(Path(QStringLiteral("b.png"))), QImage(Path(QStringLiteral("a.png"))));
  EXPECT_EQ(Render({QStringLiteral("--print-recipe=figure.recipe")}, dir_.path()).outBytes, edited);

  // A text that is no valid recipe is printed for mending, then reported.
  ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("broken.txt")), "Kresmar recipe 1\nZoomX 9000\n"));
  const Finished broken = Render({QStringLiteral("--print-recipe=broken.txt")}, dir_.path());
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.outBytes, "Kresmar recipe 1\nZoomX 9000\n");
  EXPECT_TRUE(broken.err.startsWith(QStringLiteral("kresmar-render: Recept z „broken.txt“: ")))
      << broken.err.toStdString();
  EXPECT_EQ(broken.err.count(QLatin1Char('\n')), 1);
  for (const QString& file : {QStringLiteral("broken.txt"), QStringLiteral("missing.png")}) {
    const Finished refused =
        Render({QStringLiteral("--recipe"), file, QStringLiteral("c.png")}, dir_.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.count(QLatin1Char('\n')), 1) << refused.err.toStdString();
  }
  EXPECT_EQ(Render({QStringLiteral("--print-recipe=missing.png")}, dir_.path()).status, 1);
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("c.png"))));
  // --verify wants the picture, not its recipe alone.
  const Finished textVerify = Render({QStringLiteral("--verify=figure.recipe")}, dir_.path());
  EXPECT_EQ(textVerify.status, 1);
  EXPECT_TRUE(textVerify.err.contains(QStringLiteral("není obrázek PNG")))
      << textVerify.err.toStdString();

  // Standard output: the same bytes as the file, PNG unless told otherwise.
  const Finished png = Render({QStringLiteral("--recipe=a.png"), QStringLiteral("-")}, dir_.path());
  ASSERT_EQ(png.status, 0) << png.err.toStdString();
  EXPECT_EQ(png.outBytes, test::ReadAll(Path(QStringLiteral("a.png"))));
  ASSERT_EQ(Render({QStringLiteral("--recipe=a.png"), QStringLiteral("a.bmp")}, dir_.path()).status,
            0);
  const Finished bmp = Render(
      {QStringLiteral("--recipe=a.png"), QStringLiteral("--format=bmp"), QStringLiteral("-")},
      dir_.path());
  ASSERT_EQ(bmp.status, 0) << bmp.err.toStdString();
  EXPECT_EQ(bmp.outBytes, test::ReadAll(Path(QStringLiteral("a.bmp"))));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("-"))));
}

#if defined(__linux__)
// Runs a shell command line with the renderer as "$R", in `folder`.
// A pseudo-terminal's controlling side, ready for a program to write to
// the side named by ptsname; -1 when the system has none to give.
int OpenTerminal() {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal >= 0 && (grantpt(terminal) != 0 || unlockpt(terminal) != 0)) {
    close(terminal);
    return -1;
  }
  return terminal;
}

Finished Shell(const QString& command, const QString& folder) {
  return test::RunProgram(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("R=\"$0\"; ") + command,
                           QStringLiteral(KRESMAR_RENDER_PROGRAM)},
                          folder);
}

// Names as the system gives them, UTF-8 or not; outputs that are no
// regular file are written into, never replaced.
TEST_F(RenderProgram, TakesFileNamesAsTheyAreAndWritesIntoPipesAndDevices) {
  // printf makes the bytes 0xFF and 0xFE, which are never UTF-8.
  const Finished names = Shell(
      QStringLiteral("bad=$(printf 'bad\\377.png') && other=$(printf 'in\\376.bmp') && "
                     "\"$R\" --passes 3000 \"$bad\" && \"$R\" --recipe \"$bad\" \"$other\" && "
                     "\"$R\" --verify \"$bad\" && \"$R\" --print-recipe \"$bad\" > recipe.txt && "
                     "\"$R\" --recipe \"$(printf 'none\\376.png')\" x.png; echo \"status $?\"; "
                     "ls; rm -f \"$bad\" \"$other\""),
      dir_.path());
  EXPECT_EQ(names.status, 0) << names.err.toStdString();
  // Each name is listed by its own bytes, and the missing one is named by
  // them too.
  EXPECT_TRUE(names.outBytes.contains("bad\xff.png\n")) << names.outBytes.toStdString();
  EXPECT_TRUE(names.outBytes.contains("in\xfe.bmp\n")) << names.outBytes.toStdString();
  EXPECT_TRUE(names.outBytes.contains("shodný"));
  EXPECT_TRUE(names.outBytes.contains("status 1\n"));
  EXPECT_TRUE(
      names.errBytes.contains("kresmar-render: Recept z „none\xfe.png“: Soubor nelze "
                              "otevřít pro čtení: No such file or directory\n"))
      << names.err.toStdString();
  EXPECT_FALSE(names.outBytes.contains("\xef\xbf\xbd")) << "no U+FFFD in a name";
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.png"))));
  EXPECT_EQ(test::Entries(dir_.path()), QStringList({QStringLiteral("recipe.txt")}));

  // A named pipe with a reader, and links to character devices: as root
  // nodes of their own, so that a renderer that replaced them could not harm
  // the system's.
  const Finished special =
      Shell(QStringLiteral(
                "if [ \"$(id -u)\" = 0 ]; then mkdir devices && mknod devices/null c 1 3 && "
                "mknod devices/full c 1 7 && null=devices/null full=devices/full; else "
                "null=/dev/null full=/dev/full; fi && "
                "mkfifo pipe.png && ln -s \"$null\" null.png && ln -s \"$full\" full.bmp && "
                "{ cat pipe.png > got.png & } && \"$R\" --passes 3000 pipe.png && wait && "
                "\"$R\" --passes 3000 null.png && \"$R\" --passes 3000 full.bmp; "
                "echo \"full $?\"; test -p pipe.png && test -h null.png && test -h full.bmp && "
                "test -c null.png && test -c full.bmp && echo kept"),
            dir_.path());
  EXPECT_EQ(special.status, 0) << special.err.toStdString();
  EXPECT_EQ(special.out, QStringLiteral("full 1\nkept\n"));
  EXPECT_EQ(special.err, QStringLiteral("kresmar-render: „full.bmp“: Zápis do souboru selhal: No "
                                        "space left on device\n"));
  ASSERT_EQ(
      Render({QStringLiteral("--passes=3000"), QStringLiteral("file.png")}, dir_.path()).status, 0);
  EXPECT_EQ(test::ReadAll(Path(QStringLiteral("got.png"))),
            test::ReadAll(Path(QStringLiteral("file.png"))));
  // A reader that goes away midway: a failed write, said in one line. The
  // picture (noise, megabytes) is far more than the pipe holds.
  const Finished gone = Shell(
      QStringLiteral("{ \"$R\" --size 2000x2000 --passes 3000000 --scatter-x 300 --scatter-y 300 "
                     "--colour-scheme 4 -; echo \"status $?\" > status.txt; } | head -c 100 "
                     "> /dev/null; cat status.txt; rm status.txt"),
      dir_.path());
  EXPECT_EQ(gone.out, QStringLiteral("status 1\n"));
  EXPECT_EQ(gone.err, QStringLiteral("kresmar-render: Standardní výstup: Zápis do souboru "
                                     "selhal: Broken pipe\n"));
  if (QFile::exists(Path(QStringLiteral("devices")))) {
    EXPECT_TRUE(test::Entries(Path(QStringLiteral("devices"))).isEmpty())
        << "nothing but the two nodes";
  }
}

#if !KRESMAR_TEST_ASAN
// Under address space limits from too little to enough, the renderer ends
// with a line of its own and exit 1, or saves, and never aborts; a file it
// began does not stay. (Below some limit the system cannot even load it:
// exit 127 before the program runs.)
TEST_F(RenderProgram, ShortOfMemoryItFailsWithALineAndNeverAborts) {
  int saved = 0;
  int failed = 0;
  for (long long limit = 150LL << 20; saved < 4 && limit < (2LL << 30); limit += 3LL << 20) {
    SCOPED_TRACE(testing::Message() << "address space " << limit);
    const Finished run = Shell(QStringLiteral("exec prlimit --as=%1 \"$R\" --size 1536x1536 "
                                              "--passes 2000000 out.png")
                                   .arg(limit),
                               dir_.path());
    ASSERT_TRUE(run.status == 0 || run.status == 1 || run.status == 127)
        << run.status << " " << run.err.toStdString();
    if (run.status == 127) continue;
    saved += run.status == 0;
    failed += run.status == 1;
    if (run.status == 1) {
      EXPECT_TRUE(run.err.startsWith(QStringLiteral("kresmar-render: "))) << run.err.toStdString();
      EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
      EXPECT_FALSE(run.err.contains(QStringLiteral("Unknown error"))) << run.err.toStdString();
    }
    const QStringList entries = test::Entries(dir_.path());
    EXPECT_TRUE(entries.isEmpty() || entries == QStringList({QStringLiteral("out.png")}))
        << entries.join(' ').toStdString();
  }
  EXPECT_EQ(saved, 4);
  EXPECT_GT(failed, 0);
}

// The same on many threads, where the workers ask for memory of their own
// (their stacks, the density's passes, the PNG's strips, each frame) after
// the main thread has what it needs: a render or a save that runs short on
// any thread fails with one line naming the memory and exit 1 (or 2, a
// density picture refused before it is drawn), the file that was there
// stays as it was and no temporary file is left; a render that succeeds
// with the threads the system gives is the same, byte for byte, as on one
// thread. Nothing waits for a thread the system refused.
TEST_F(RenderProgram, ShortOfMemoryOnItsWorkersItFailsWithALineAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    QStringList args;
    QStringList outputs;  // the files it writes
  };
  QStringList frames;
  for (int k = 0; k < 8; ++k) frames << QStringLiteral("f-%1.png").arg(k, 2, 10, QLatin1Char('0'));
  const QString scattered = QStringLiteral("--scatter-x=300");
  const std::vector<Case> cases = {
      {"plain",
       {scattered, QStringLiteral("--size=4096x4096"), QStringLiteral("--passes=3000000"),
        QStringLiteral("out.png")},
       {QStringLiteral("out.png")}},
      {"density",
       {scattered, QStringLiteral("--style=density"), QStringLiteral("--size=1024x1024"),
        QStringLiteral("--passes=20000000"), QStringLiteral("out.png")},
       {QStringLiteral("out.png")}},
      // At 16 bits a channel the picture is widened once it is drawn.
      {"16 bits",
       {scattered, QStringLiteral("--depth=16"), QStringLiteral("--size=3072x3072"),
        QStringLiteral("--passes=3000000"), QStringLiteral("out.png")},
       {QStringLiteral("out.png")}},
      {"frames",
       {scattered, QStringLiteral("--size=512x512"), QStringLiteral("--passes=1000000"),
        QStringLiteral("--animate=zoom-x=100:200"), QStringLiteral("--frames=8"),
        QStringLiteral("f-%02d.png")},
       frames},
  };
  const QByteArray old = QByteArrayLiteral("the picture that was there");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What one thread writes without a limit.
    QTemporaryDir alone;
    QTemporaryDir limited;
    ASSERT_TRUE(alone.isValid() && limited.isValid());
    ASSERT_EQ(Render(QStringList(c.args) << QStringLiteral("--threads=1"), alone.path()).status, 0);
    QStringList args;
    for (const QString& arg : c.args) args << QLatin1Char('\'') + arg + QLatin1Char('\'');
    int saved = 0;
    int failed = 0;
    // Finer steps where the program has just room to start.
    for (const long long mib : {250, 275, 300, 325, 350, 400, 500, 600, 800, 1000, 1500}) {
      const long long limit = mib << 20;
      SCOPED_TRACE(testing::Message() << "address space " << limit);
      for (const QString& output : c.outputs) {
        QFile file(limited.filePath(output));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
      }
      const Finished run = Shell(QStringLiteral("exec prlimit --as=%1 \"$R\" --threads=64 %2")
                                     .arg(limit)
                                     .arg(args.join(QLatin1Char(' '))),
                                 limited.path());
      ASSERT_TRUE(run.status == 0 || run.status == 1 || run.status == 2 || run.status == 127)
          << run.status << " " << run.err.toStdString();
      EXPECT_EQ(test::Entries(limited.path()).join(' ').toStdString(),
                c.outputs.join(' ').toStdString())
          << "no temporary file";
      if (run.status == 127) continue;
      saved += run.status == 0;
      failed += run.status != 0;
      if (run.status != 0) {
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kresmar-render: ")))
            << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("paměti"))) << run.err.toStdString();
      }
      // Each file is the old one or the whole new one; a frame may be
      // written before another fails.
      for (const QString& output : c.outputs) {
        const QByteArray now = test::ReadAll(limited.filePath(output));
        if (run.status == 0 || c.outputs.size() == 1) {
          EXPECT_EQ(now, run.status == 0 ? test::ReadAll(alone.filePath(output)) : old)
              << output.toStdString();
        } else if (now != old) {
          EXPECT_EQ(now, test::ReadAll(alone.filePath(output))) << output.toStdString();
        }
      }
    }
    EXPECT_GT(saved, 0);
    EXPECT_GT(failed, 0);
  }
}
#endif

// SIGTERM, SIGINT and SIGHUP end the renderer with 128 + the signal's
// number, while it draws and while it saves, and leave no file behind.
TEST_F(RenderProgram, SignalsEndItWithTheirStatusAndLeaveNoFile) {
  const QString output = Path(QStringLiteral("big.png"));
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const bool saving : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "signal " << signal << (saving ? ", saving" : ", drawing"));
      QProcess process;
      process.setWorkingDirectory(dir_.path());
      // A large picture takes a while to compress; a long drawing, to draw.
      process.start(QStringLiteral(KRESMAR_RENDER_PROGRAM),
                    saving ? QStringList{QStringLiteral("--size=8192x8192"),
                                         QStringLiteral("--passes=1"), output}
                           : QStringList{QStringLiteral("--passes=100000000000"),
                                         QStringLiteral("--work-limit=100000000000"),
                                         QStringLiteral("--scatter-x=3"), output});
      ASSERT_TRUE(process.waitForStarted());
      // The program catches the signal once its own code runs; before that
      // (the system loading its libraries) the signal's default would end it.
      const auto catches = [&] {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly)) return false;
        for (const QByteArray& line : status.readAll().split('\n')) {
          if (line.startsWith("SigCgt:")) {
            return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1) != 0;
          }
        }
        return false;
      };
      for (int wait = 0; !catches() && wait < 60000; ++wait) QThread::msleep(1);
      bool seen = !saving;
      // The temporary file, once it has bytes in it (the check of the
      // folder before the drawing leaves an empty one for a moment), shows
      // that the save has begun.
      for (int wait = 0; !seen && wait < 60000 && process.state() == QProcess::Running; ++wait) {
        const QStringList entries = test::Entries(dir_.path());
        seen = !entries.isEmpty() && entries.first().startsWith(QStringLiteral("big.png.")) &&
               QFileInfo(dir_.filePath(entries.first())).size() > 0;
        if (!seen) QThread::msleep(1);
      }
      if (!saving) QThread::msleep(100);
      ASSERT_TRUE(seen) << "no temporary file came";
      ASSERT_EQ(process.state(), QProcess::Running) << "the save ended before the signal";
      ASSERT_EQ(kill(static_cast<pid_t>(process.processId()), signal), 0);
      ASSERT_TRUE(process.waitForFinished(60000));
      EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(process.exitCode(), 128 + signal);
      EXPECT_TRUE(test::Entries(dir_.path()).isEmpty())
          << test::Entries(dir_.path()).join(' ').toStdString();
    }
  }
}

// A recipe from a pipe, a named pipe, /dev/stdin or "-" (a PNG, a video or
// a recipe text) is read once, as a file is: the same picture, a verified
// picture, the recipe printed, and a refusal of what is no recipe.
TEST_F(RenderProgram, ReadsRecipesFromPipesAndStandardInput) {
  const Finished made =
      Shell(QStringLiteral("\"$R\" --passes 3000 a.png && \"$R\" --print-recipe a.png > r.txt && "
                           "\"$R\" --size 64x48 --passes 3000 --animate zoom-x=10:20 --frames 2 "
                           "film.mp4 && \"$R\" --recipe film.mp4 first.png && mkfifo fifo"),
            dir_.path());
  ASSERT_EQ(made.status, 0) << made.err.toStdString();
  struct Case {
    const char* command;   // writes out.png, or prints
    const char* expected;  // the file out.png must equal, or what is printed
  };
  const Case cases[] = {
      {"cat r.txt | \"$R\" --recipe - out.png", "a.png"},
      {"cat a.png | \"$R\" --recipe /dev/stdin out.png", "a.png"},
      {"bash -c '\"$R\" --recipe <(cat r.txt) out.png'", "a.png"},
      {"cat film.mp4 | \"$R\" --recipe - out.png", "first.png"},
      {"cat r.txt > fifo & \"$R\" --recipe fifo out.png", "a.png"},
      {"cat a.png > fifo & \"$R\" --verify fifo", "„fifo“: shodný"},
      {"cat a.png | \"$R\" --verify -", "Standardní vstup: shodný"},
      {"cat film.mp4 > fifo & \"$R\" --print-recipe fifo", "Kresmar recipe 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    QFile::remove(Path(QStringLiteral("out.png")));
    // A named pipe opened twice would wait for ever for a second writer.
    const Finished run = Shell(
        QStringLiteral("export R; timeout 30 sh -c '%1'")
            .arg(QString::fromUtf8(c.command).replace(QLatin1Char('\''), QStringLiteral("'\\''"))),
        dir_.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    if (run.status != 0) continue;
    EXPECT_EQ(run.err.toStdString(), "");
    const QString expected = QString::fromUtf8(c.expected);
    if (expected.endsWith(QStringLiteral(".png"))) {
      EXPECT_EQ(test::ReadAll(Path(QStringLiteral("out.png"))), test::ReadAll(Path(expected)));
    } else {
      EXPECT_TRUE(run.out.startsWith(expected)) << run.out.toStdString();
    }
  }
  const Finished text =
      Shell(QStringLiteral("printf hello | \"$R\" --recipe - out.png"), dir_.path());
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.err.toStdString(),
            "kresmar-render: Recept ze standardního vstupu: Soubor není obrázek PNG ani recept "
            "programu Kresmar.\n");
}

// --format writes its format under any name; an ending that says another
// is warned of, once, unless --quiet.
TEST_F(RenderProgram, WarnsWhenTheNamesEndingIsNotTheFormatWritten) {
  const struct {
    QStringList args;
    const char* warning;  // empty: none
  } cases[] = {
      {{QStringLiteral("--format=png"), QStringLiteral("out.jpg")},
       "kresmar-render: varování: Výstup „out.jpg“ nemá příponu .png, zapisuje se do něj ale "
       "obrázek PNG.\n"},
      {{QStringLiteral("--format=bmp"), QStringLiteral("out.PNG.x")},
       "kresmar-render: varování: Výstup „out.PNG.x“ nemá příponu .bmp, zapisuje se do něj ale "
       "obrázek BMP.\n"},
      {{QStringLiteral("--format=png"), QStringLiteral("--quiet"), QStringLiteral("out.jpg")}, ""},
      {{QStringLiteral("--format=png"), QStringLiteral("out")}, ""},
      {{QStringLiteral("--format=png"), QStringLiteral("out.Png")}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Finished run = Render(QStringList(c.args) << QStringLiteral("--passes=300"), dir_.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.toStdString(), c.warning);
    const QImage written(Path(c.args.last()),
                         c.args.first() == QStringLiteral("--format=png") ? "PNG" : "BMP");
    EXPECT_FALSE(written.isNull());
  }
}

// Ctrl+C while the progress bar is on a terminal: the bar's line is ended,
// then one line says the render was interrupted, and the status is 130.
TEST_F(RenderProgram, AnInterruptEndsTheProgressLineBeforeItsMessage) {
  const int terminal = OpenTerminal();
  ASSERT_GE(terminal, 0);
  QProcess process;
  process.setWorkingDirectory(dir_.path());
  process.setStandardErrorFile(QString::fromLocal8Bit(ptsname(terminal)));
  process.start(
      QStringLiteral(KRESMAR_RENDER_PROGRAM),
      {QStringLiteral("--passes=100000000000"), QStringLiteral("--work-limit=100000000000"),
       QStringLiteral("--scatter-x=3"), QStringLiteral("out.png")});
  ASSERT_TRUE(process.waitForStarted());
  // What the terminal shows, until the bar is there.
  QByteArray shown;
  const auto readFor = [&](int ms) {
    pollfd ready{terminal, POLLIN, 0};
    while (poll(&ready, 1, ms) > 0 && (ready.revents & POLLIN) != 0) {
      char bytes[4096];
      const ssize_t got = read(terminal, bytes, sizeof bytes);
      if (got <= 0) break;
      shown.append(bytes, got);
    }
  };
  for (int i = 0; i < 100 && !shown.contains("zbývá"); ++i) readFor(100);
  ASSERT_TRUE(shown.contains("zbývá")) << shown.toStdString();
  ASSERT_EQ(kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
  ASSERT_TRUE(process.waitForFinished(60000));
  readFor(200);
  close(terminal);
  EXPECT_EQ(process.exitCode(), 128 + SIGINT);
  // The terminal turns each end of line into CR LF.
  EXPECT_TRUE(shown.endsWith("   \r\nkresmar-render: Přerušeno.\r\n")) << shown.toStdString();
  EXPECT_TRUE(test::Entries(dir_.path()).isEmpty());
}

// --print-recipe on a terminal shows a recipe's control characters as \xHH
// instead of letting them act; into a pipe it writes the bytes as stored.
// Such a recipe is refused all the same.
TEST_F(RenderProgram, PrintsControlCharactersToATerminalEscaped) {
  const Finished made =
      Render({QStringLiteral("--passes=300"), QStringLiteral("a.png")}, dir_.path());
  ASSERT_EQ(made.status, 0);
  const QByteArray hostile = QByteArrayLiteral("Note \"\x1B]0;title\x07\x1B[2J\"\n");
  ASSERT_TRUE(test::WriteAll(
      Path(QStringLiteral("r.txt")),
      ReadPictureRecipe(Path(QStringLiteral("a.png"))).value_or(QByteArray()) + hostile));
  const int terminal = OpenTerminal();
  ASSERT_GE(terminal, 0);
  QProcess process;
  process.setWorkingDirectory(dir_.path());
  process.setStandardOutputFile(QString::fromLocal8Bit(ptsname(terminal)));
  process.start(QStringLiteral(KRESMAR_RENDER_PROGRAM),
                {QStringLiteral("--print-recipe"), QStringLiteral("r.txt")});
  ASSERT_TRUE(process.waitForFinished(60000));
  QByteArray shown;
  pollfd ready{terminal, POLLIN, 0};
  while (poll(&ready, 1, 200) > 0 && (ready.revents & POLLIN) != 0) {
    char bytes[4096];
    const ssize_t got = read(terminal, bytes, sizeof bytes);
    if (got <= 0) break;
    shown.append(bytes, got);
  }
  close(terminal);
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(shown.contains("Note \"\\x1B]0;title\\x07\\x1B[2J\"\r\n")) << shown.toStdString();
  EXPECT_FALSE(shown.contains('\x1B'));
  EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("řídicí")));
  const Finished piped = Shell(QStringLiteral("\"$R\" --print-recipe r.txt | cat"), dir_.path());
  EXPECT_TRUE(piped.outBytes.endsWith(hostile));
}

// Names up to the longest a folder takes are written, a picture and a video
// alike (their temporary files are named to fit); a longer one is refused
// before drawing as the name's fault.
TEST_F(RenderProgram, WritesNamesUpToTheLongestAFolderTakes) {
  const std::string video = " --animate=zoom-x=10:20 --frames=2 --size=64x48";
  const struct {
    std::size_t length;
    const char* ending;
    std::string options;
    bool written;
  } cases[] = {
      {237, ".png", "", true},    {255, ".png", "", true},  {255, ".mp4", video, true},
      {237, ".gif", video, true}, {256, ".png", "", false}, {256, ".mp4", video, false},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.length - 4, 'n') + c.ending;
    SCOPED_TRACE(name.size());
    const Finished run =
        Shell(QStringLiteral("\"$R\" --passes=300%1 %2")
                  .arg(QString::fromStdString(c.options), QString::fromStdString(name)),
              dir_.path());
    EXPECT_EQ(run.status, c.written ? 0 : 1) << run.err.toStdString();
    if (c.written) {
      EXPECT_EQ(test::Entries(dir_.path()).join(' ').toStdString(), name);
    } else {
      EXPECT_TRUE(run.err.contains(QStringLiteral("je delší než 255 bajtů")))
          << run.err.toStdString();
      EXPECT_TRUE(test::Entries(dir_.path()).isEmpty());
    }
    QFile::remove(Path(QString::fromStdString(name)));
  }
}

// --verify of a PNG whose header or image data are damaged behind right
// checksums: one line of the program's own, none of libpng's.
// The verdict counts the points in Czech, down to a picture of one point.
TEST_F(RenderProgram, VerifySaysHowManyPointsMatchInCzech) {
  const struct {
    const char* size;
    const char* verdict;
  } cases[] = {
      {"1x1", "„p.png“: shodný, jediný bod odpovídá receptu.\n"},
      {"2x2", "„p.png“: shodný, všechny 4 body odpovídají receptu.\n"},
      {"5x1", "„p.png“: shodný, všech 5 bodů odpovídá receptu.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_EQ(Render({QStringLiteral("--size=%1").arg(QLatin1String(c.size)),
                      QStringLiteral("--passes=100"), QStringLiteral("p.png")},
                     dir_.path())
                  .status,
              0);
    const Finished run = Render({QStringLiteral("--verify=p.png")}, dir_.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), c.verdict);
  }
}

TEST_F(RenderProgram, VerifyOfADamagedPictureIsOneLine) {
  ASSERT_EQ(Render({QStringLiteral("--passes=3000"), QStringLiteral("a.png")}, dir_.path()).status,
            0);
  const QByteArray good = test::ReadAll(Path(QStringLiteral("a.png")));
  // The chunk at `at` with its data changed by `change`, its CRC made right.
  const auto changed = [&](const char* type, int nth, const std::function<void(char*)>& change) {
    QByteArray png = good;
    qsizetype at = 8;
    for (int seen = 0; at < png.size();) {
      const auto* p = reinterpret_cast<const unsigned char*>(png.constData() + at);
      const qsizetype length = (qsizetype{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
      if (png.mid(at + 4, 4) == type && seen++ == nth) {
        change(png.data() + at + 8);
        const std::uint32_t crc = Crc32(png.constData() + at + 4, std::size_t(length) + 4);
        for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = char(crc >> (24 - 8 * i));
        return png;
      }
      at += length + 12;
    }
    return QByteArray();
  };
  const struct {
    const char* name;
    QByteArray png;
    const char* reason;
  } cases[] = {
      {"depth.png", changed("IHDR", 0, [](char* d) { d[8] = 3; }), "hlavička IHDR je neplatná"},
      {"width.png", changed("IHDR", 0, [](char* d) { d[0] = d[1] = d[2] = d[3] = 0; }),
       "hlavička IHDR je neplatná"},
      {"data.png",
       changed("IDAT", 1,
               [](char* d) {
                 for (int i = 10; i < 20; ++i) d[i] ^= 0x5A;
               }),
       "obrazová data nelze rozbalit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.png.isEmpty());
    ASSERT_TRUE(test::WriteAll(Path(QString::fromLatin1(c.name)), c.png));
    const Finished run =
        Render({QStringLiteral("--verify"), QString::fromLatin1(c.name)}, dir_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.toStdString(), std::string("kresmar-render: „") + c.name +
                                         "“: obrázek PNG je poškozený: " + c.reason + ".\n");
  }
}

// Under a limit on the size of the files it may write, a save fails with
// one line and exit status 1 and leaves no file: the limit's signal does not
// end the program. Pictures, frames and videos.
TEST_F(RenderProgram, AFileSizeLimitFailsTheSaveWithALineAndLeavesNoFile) {
  const QString figure = QStringLiteral("--size=600x600 --scatter-x=300 --passes=300000");
  const QString film = QStringLiteral(
      "--size=320x240 --scatter-x=300 --passes=300000 --animate=zoom-x=100:200 --frames=6 ");
  for (const QString& what :
       {figure + QStringLiteral(" out.png"), figure + QStringLiteral(" out.bmp"),
        figure + QStringLiteral(" --depth=16 out.png"), film + QStringLiteral("f-%d.png"),
        film + QStringLiteral("out.gif"), film + QStringLiteral("out.mp4"),
        film + QStringLiteral("out.webm")}) {
    SCOPED_TRACE(what.toStdString());
    const Finished run =
        Shell(QStringLiteral("prlimit --fsize=20000 \"$R\" %1; echo \"status $?\"").arg(what),
              dir_.path());
    EXPECT_EQ(run.out.toStdString(), "status 1\n");
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kresmar-render: ")) &&
                run.err.count(QLatin1Char('\n')) == 1)
        << run.err.toStdString();
    // Frames finished before the limit was reached stay; nothing else.
    for (const QString& entry : test::Entries(dir_.path())) {
      EXPECT_TRUE(entry.startsWith(QStringLiteral("f-")) && entry.endsWith(QStringLiteral(".png")))
          << entry.toStdString();
      QFile::remove(Path(entry));
    }
  }
}
#endif

// A recipe's pass count as it stands, also above 10^8; a count whose work
// or random numbers the renderer cannot take is refused before drawing,
// with exit 2 and nothing written.
TEST_F(RenderProgram, TakesARecipesPassesAsTheyStandAndRefusesCountsItCannotDraw) {
  const QStringList small = {QStringLiteral("--size"), QStringLiteral("64x48")};
  // The default figure repeats: its cycle is drawn once, however long.
  const Finished drawn =
      Render(small + QStringList{QStringLiteral("--passes"), QStringLiteral("157000000"),
                                 QStringLiteral("long.png")},
             dir_.path());
  ASSERT_EQ(drawn.status, 0) << drawn.err.toStdString();
  const Finished verified =
      Render({QStringLiteral("--verify"), QStringLiteral("long.png")}, dir_.path());
  EXPECT_EQ(verified.status, 0) << verified.err.toStdString();
  const Finished again =
      Render({QStringLiteral("--recipe"), QStringLiteral("long.png"), QStringLiteral("again.png")},
             dir_.path());
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_EQ(RecipeOf(Path(QStringLiteral("again.png"))).value_or(Recipe{}).passes, 157000000u);

  const QStringList scattered = {QStringLiteral("--scatter-x"), QStringLiteral("1")};
  ASSERT_EQ(Render(small + scattered +
                       QStringList{QStringLiteral("--passes"), QStringLiteral("2000"),
                                   QStringLiteral("scattered.png")},
                   dir_.path())
                .status,
            0);
  const QStringList entries = test::Entries(dir_.path());
  struct Refused {
    const char* what;
    QStringList args;
    const char* says;
  };
  const std::vector<Refused> refusals = {
      {"all of 64 bits on two threads",
       small + scattered +
           QStringList{QStringLiteral("--threads"), QStringLiteral("2"), QStringLiteral("--passes"),
                       QStringLiteral("18446744073709551615"), QStringLiteral("blank.png")},
       "64 bitů"},
      {"a Draws beyond 64 bits",
       small + QStringList{QStringLiteral("--passes"), QStringLiteral("9223372036854775809"),
                           QStringLiteral("wrapped.png")},
       "64 bitů"},
      {"work beyond the bound",
       small + scattered +
           QStringList{QStringLiteral("--passes"), QStringLiteral("2000"),
                       QStringLiteral("--work-limit"), QStringLiteral("1999"),
                       QStringLiteral("bound.png")},
       "--work-limit"},
      {"a recipe's work beyond the bound",
       {QStringLiteral("--recipe"), QStringLiteral("scattered.png"), QStringLiteral("--work-limit"),
        QStringLiteral("1999"), QStringLiteral("bound.png")},
       "--work-limit"},
      {"verify beyond the bound",
       {QStringLiteral("--work-limit"), QStringLiteral("1999"), QStringLiteral("--verify"),
        QStringLiteral("scattered.png")},
       "--work-limit"},
  };
  for (const Refused& r : refusals) {
    const Finished run = Render(r.args, dir_.path(), 20000);
    EXPECT_EQ(run.status, 2) << r.what;
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << r.what << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.says))) << r.what;
  }
  EXPECT_EQ(test::Entries(dir_.path()), entries);
  // A bound raised lets the same work through.
  EXPECT_EQ(Render({QStringLiteral("--work-limit"), QStringLiteral("2000"),
                    QStringLiteral("--verify"), QStringLiteral("scattered.png")},
                   dir_.path())
                .status,
            0);
}

// The same resolution as the window writes, unless --dpi says otherwise.
TEST_F(RenderProgram, WritesTheWindowsResolutionOrTheOneAskedFor) {
  const struct {
    QStringList args;
    int dotsPerMetre;
  } cases[] = {
      {{QStringLiteral("--passes=10"), QStringLiteral("a.png")}, 3780},
      {{QStringLiteral("--passes=10"), QStringLiteral("a.bmp")}, 3780},
      {{QStringLiteral("--passes=10"), QStringLiteral("--dpi"), QStringLiteral("600"),
        QStringLiteral("b.png")},
       23622},
      {{QStringLiteral("--passes=10"), QStringLiteral("--dpi=72"), QStringLiteral("b.bmp")}, 2835},
      // A print is at 300 dpi unless --dpi says otherwise.
      {{QStringLiteral("--passes=10"), QStringLiteral("--print=1x1in"), QStringLiteral("c.png")},
       11811},
      {{QStringLiteral("--passes=10"), QStringLiteral("--print=1x1in"), QStringLiteral("--dpi=50"),
        QStringLiteral("c.bmp")},
       1969},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    ASSERT_EQ(Render(c.args, dir_.path()).status, 0);
    const QImage image(Path(c.args.last()));
    EXPECT_EQ(image.dotsPerMeterX(), c.dotsPerMetre);
    EXPECT_EQ(image.dotsPerMeterY(), c.dotsPerMetre);
  }
}

// --scale K is the figure with its size, zooms, manual centre and scatter
// multiplied by K by hand, pixel for pixel, and its recipe draws it again.
TEST_F(RenderProgram, ScaleIsTheSettingsMultipliedByHand) {
  const QStringList figure = {
      QStringLiteral("--x-formula=4"),      QStringLiteral("--y-formula=5"),
      QStringLiteral("--increment-1=0.13"), QStringLiteral("--increment-2=0.7"),
      QStringLiteral("--passes=60000"),     QStringLiteral("--seed=9")};
  const struct {
    const char* name;
    QStringList small;
    QStringList byHand;
  } cases[] = {
      {"plain",
       {QStringLiteral("--size=210x160"), QStringLiteral("--zoom-x=40"),
        QStringLiteral("--zoom-y=-25"), QStringLiteral("--centre=100.5,70")},
       {QStringLiteral("--size=630x480"), QStringLiteral("--zoom-x=120"),
        QStringLiteral("--zoom-y=-75"), QStringLiteral("--centre=301.5,210")}},
      {"scatter, automatic centre",
       {QStringLiteral("--size=210x161"), QStringLiteral("--zoom-x=40"),
        QStringLiteral("--zoom-y=30"), QStringLiteral("--scatter-x=2.5"),
        QStringLiteral("--scatter-y=1")},
       {QStringLiteral("--size=630x483"), QStringLiteral("--zoom-x=120"),
        QStringLiteral("--zoom-y=90"), QStringLiteral("--scatter-x=7.5"),
        QStringLiteral("--scatter-y=3")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished scaled =
        Render(figure + c.small + QStringList{QStringLiteral("--scale=3"), QStringLiteral("s.png")},
               dir_.path());
    ASSERT_EQ(scaled.status, 0) << scaled.err.toStdString();
    const Finished hand =
        Render(figure + c.byHand + QStringList{QStringLiteral("h.png")}, dir_.path());
    ASSERT_EQ(hand.status, 0) << hand.err.toStdString();
    const QImage s = QImage(Path(QStringLiteral("s.png"))).convertToFormat(QImage::Format_RGB32);
    const QImage h = QImage(Path(QStringLiteral("h.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(s.size(), h.size());
    EXPECT_TRUE(s == h);
    // Enough of the figure on the picture that a shift would show.
    std::int64_t lit = 0;
    for (int y = 0; y < s.height(); ++y) {
      for (int x = 0; x < s.width(); ++x) lit += (s.pixel(x, y) & 0xFFFFFFu) != 0;
    }
    EXPECT_GT(lit, 20000);
    const std::optional<Recipe> recipe = RecipeOf(Path(QStringLiteral("s.png")));
    ASSERT_TRUE(recipe && recipe->scaled);
    EXPECT_EQ(recipe->scaled->scale, 3.0f);
    EXPECT_EQ(recipe->zoomX, 40.0f);  // the settings' own, the scale beside them
    const Finished verified = Render({QStringLiteral("--verify=s.png")}, dir_.path());
    EXPECT_EQ(verified.status, 0) << verified.err.toStdString();
  }
}

// --print fits the canvas into the page at its resolution, centred, and the
// formulas keep the canvas they were given: the start-up figure, whose
// formulas take the canvas's size, on a page of another shape is the same
// figure, as many pixels wide as on a page of its own shape.
TEST_F(RenderProgram, PrintFitsTheFigureOnThePageAndKeepsItsShape) {
  const auto litBounds = [](const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if ((image.pixel(x, y) & 0xFFFFFFu) != 0) bounds |= QRect(x, y, 1, 1);
      }
    }
    return bounds;
  };
  ASSERT_EQ(Render({QStringLiteral("--print=64x48mm"), QStringLiteral("--dpi=254"),
                    QStringLiteral("own.png")},
                   dir_.path())
                .status,
            0);
  ASSERT_EQ(Render({QStringLiteral("--print=128x48mm"), QStringLiteral("--dpi=254"),
                    QStringLiteral("wide.png")},
                   dir_.path())
                .status,
            0);
  const QImage own(Path(QStringLiteral("own.png")));
  const QImage wide(Path(QStringLiteral("wide.png")));
  EXPECT_EQ(own.size(), QSize(640, 480));  // 64 mm at 254 dpi: 640 pixels
  EXPECT_EQ(wide.size(), QSize(1280, 480));
  const QRect ownBounds = litBounds(own);
  const QRect wideBounds = litBounds(wide);
  EXPECT_GT(ownBounds.width(), 300);
  EXPECT_EQ(wideBounds.size(), ownBounds.size());
  EXPECT_EQ(wideBounds.left(), ownBounds.left() + 320);
  EXPECT_EQ(wideBounds.top(), ownBounds.top());
  const std::optional<Recipe> recipe = RecipeOf(Path(QStringLiteral("wide.png")));
  ASSERT_TRUE(recipe && recipe->scaled);
  EXPECT_EQ(recipe->scaled->scale, 1.0f);
  EXPECT_EQ(recipe->scaled->fromWidth, 640.0f);
  EXPECT_EQ(Render({QStringLiteral("--verify=wide.png")}, dir_.path()).status, 0);
}

// An SVG for a plotter: rasterised by a real SVG renderer at the plain
// render's size it lights the plain render's pixels; it is the same file on
// any number of threads and on every run, and its recipe draws the plain
// picture again and the SVG byte for byte.
TEST_F(RenderProgram, PlotterSvgCoversThePlainRenderAndCarriesItsRecipe) {
  const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
  ASSERT_FALSE(rsvg.isEmpty()) << "rsvg-convert (librsvg2-bin, scripts/install-deps.sh --test)";
  const struct {
    const char* name;
    QStringList figure;
    double share;  // the least share of the plain render's lit pixels lit
  } cases[] = {
      {"start-up figure", {}, 0.999},
      {"smooth curves",
       {QStringLiteral("--x-formula=4"), QStringLiteral("--y-formula=5"),
        QStringLiteral("--increment-1=0.002"), QStringLiteral("--increment-2=0.005"),
        QStringLiteral("--passes=100000")},
       0.999},
      {"scatter as dots",
       {QStringLiteral("--scatter-x=3"), QStringLiteral("--scatter-y=2"),
        QStringLiteral("--passes=20000")},
       0.999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Render(c.figure + QStringList{QStringLiteral("plain.png")}, dir_.path()).status, 0);
    const Finished plotted =
        Render(c.figure + QStringList{QStringLiteral("--threads=1"), QStringLiteral("plot.svg")},
               dir_.path());
    ASSERT_EQ(plotted.status, 0) << plotted.err.toStdString();
    // One summary line: strokes, pen down and up in metres, the time.
    EXPECT_TRUE(plotted.err.startsWith(QStringLiteral("kresmar-render: SVG: ")))
        << plotted.err.toStdString();
    EXPECT_TRUE(plotted.err.contains(QStringLiteral(" m, nahoře ")));
    EXPECT_TRUE(plotted.err.contains(QStringLiteral("při 25 mm/s\n")));
    EXPECT_EQ(plotted.err.count(QLatin1Char('\n')), 1);
    const QByteArray svg = test::ReadAll(Path(QStringLiteral("plot.svg")));
    for (const char* threads : {"--threads=3", "--threads=1"}) {
      ASSERT_EQ(
          Render(c.figure + QStringList{QString::fromLatin1(threads), QStringLiteral("again.svg")},
                 dir_.path())
              .status,
          0);
      EXPECT_TRUE(test::ReadAll(Path(QStringLiteral("again.svg"))) == svg) << threads;
    }

    const QImage plain =
        QImage(Path(QStringLiteral("plain.png"))).convertToFormat(QImage::Format_RGB32);
    QProcess convert;
    convert.setWorkingDirectory(dir_.path());
    convert.start(rsvg, {QStringLiteral("-w"), QString::number(plain.width()), QStringLiteral("-h"),
                         QString::number(plain.height()), QStringLiteral("-o"),
                         QStringLiteral("raster.png"), QStringLiteral("plot.svg")});
    ASSERT_TRUE(convert.waitForFinished(120000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    const QImage raster =
        QImage(Path(QStringLiteral("raster.png"))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(raster.size(), plain.size());
    std::int64_t lit = 0;
    std::int64_t covered = 0;
    for (int y = 0; y < plain.height(); ++y) {
      for (int x = 0; x < plain.width(); ++x) {
        if ((plain.pixel(x, y) & 0xFFFFFFu) == 0) continue;
        ++lit;
        covered += qAlpha(raster.pixel(x, y)) != 0;
      }
    }
    ASSERT_GT(lit, 1000);
    const double share = static_cast<double>(covered) / static_cast<double>(lit);
    std::printf("%s: %lld of %lld lit pixels lit by the SVG (%.4f)\n", c.name,
                static_cast<long long>(covered), static_cast<long long>(lit), share);
    EXPECT_GE(share, c.share);

    // The recipe: printed, drawn again as the plain picture, verified.
    const Finished printed = Render({QStringLiteral("--print-recipe=plot.svg")}, dir_.path());
    EXPECT_EQ(printed.status, 0) << printed.err.toStdString();
    EXPECT_TRUE(printed.out.startsWith(QStringLiteral("Kresmar recipe 1\n")));
    ASSERT_EQ(
        Render({QStringLiteral("--recipe=plot.svg"), QStringLiteral("again.png")}, dir_.path())
            .status,
        0);
    EXPECT_TRUE(QImage(Path(QStringLiteral("again.png"))).convertToFormat(QImage::Format_RGB32) ==
                plain);
    const Finished verified = Render({QStringLiteral("--verify=plot.svg")}, dir_.path());
    EXPECT_EQ(verified.status, 0) << verified.err.toStdString();
  }
  // A file changed by hand no longer verifies.
  QByteArray svg = test::ReadAll(Path(QStringLiteral("plot.svg")));
  svg.replace("stroke-width:0.3", "stroke-width:0.4");
  ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("changed.svg")), svg));
  const Finished changed = Render({QStringLiteral("--verify=changed.svg")}, dir_.path());
  EXPECT_EQ(changed.status, 1);
  EXPECT_TRUE(changed.err.contains(QStringLiteral("SVG se liší"))) << changed.err.toStdString();
}

// The line an SVG ends with counts its strokes in the Czech form for the
// number, and its lengths and speed have a decimal comma.
TEST_F(RenderProgram, PlotterSummarySaysTheCountInCzechWithADecimalComma) {
  struct Case {
    QStringList args;
    QString strokes;  // the line's start
    QString speed;    // its end
  };
  // One pass of the default figure is one stroke, a dot.
  const std::vector<Case> cases = {
      {{QStringLiteral("--passes=1")}, QStringLiteral("1 tah,"), QStringLiteral("25 mm/s")},
      {{QStringLiteral("--passes=2"), QStringLiteral("--plot-speed=12.5")},
       QStringLiteral("2 tahy,"),
       QStringLiteral("12,5 mm/s")},
      {{QStringLiteral("--passes=3")}, QStringLiteral("3 tahy,"), QStringLiteral("25 mm/s")},
      {{QStringLiteral("--passes=5"), QStringLiteral("--plot-speed=0.25")},
       QStringLiteral("5 tahů,"),
       QStringLiteral("0,25 mm/s")},
  };
  const QRegularExpression metres(
      QStringLiteral("^ pero dole \\d+,\\d\\d m, nahoře \\d+,\\d\\d m "
                     "\\(bez seřazení \\d+,\\d\\d m\\), kreslení asi "
                     "\\d+:\\d\\d:\\d\\d při$"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Finished run = Render(c.args + QStringList{QStringLiteral("a.svg")}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString start = QStringLiteral("kresmar-render: SVG: ") + c.strokes;
    const QString end = QStringLiteral(" ") + c.speed + QStringLiteral("\n");
    ASSERT_TRUE(run.err.startsWith(start)) << run.err.toStdString();
    ASSERT_TRUE(run.err.endsWith(end)) << run.err.toStdString();
    const QString middle = run.err.mid(start.size(), run.err.size() - start.size() - end.size());
    EXPECT_TRUE(metres.match(middle).hasMatch()) << run.err.toStdString();
  }
}

// An option given twice draws with its last value.
TEST_F(RenderProgram, AnOptionGivenTwiceDrawsWithTheLastValue) {
  ASSERT_EQ(
      Render({QStringLiteral("--size"), QStringLiteral("320x200"), QStringLiteral("--passes=10"),
              QStringLiteral("--size"), QStringLiteral("640x480"), QStringLiteral("a.png")},
             dir_.path())
          .status,
      0);
  EXPECT_EQ(QImage(Path(QStringLiteral("a.png"))).size(), QSize(640, 480));
}

// The density style: its settings go into the recipe, which draws the same
// picture again, per pixel at another size too; 16 bits a channel when asked.
TEST_F(RenderProgram, DensityRenderIsReproducedFromItsRecipe) {
  const Finished first =
      Render({QStringLiteral("--style"), QStringLiteral("density"), QStringLiteral("--size"),
              QStringLiteral("120x90"), QStringLiteral("--scatter-x"), QStringLiteral("2"),
              QStringLiteral("--supersample"), QStringLiteral("3"), QStringLiteral("--gamma"),
              QStringLiteral("1.8"), QStringLiteral("--density"), QStringLiteral("12.5"),
              QStringLiteral("--depth"), QStringLiteral("16"), QStringLiteral("dense.png")},
             dir_.path());
  ASSERT_EQ(first.status, 0) << first.err.toStdString();
  EXPECT_EQ(first.err, QString());
  const std::optional<Recipe> recipe = RecipeOf(Path(QStringLiteral("dense.png")));
  ASSERT_TRUE(recipe.has_value());
  ASSERT_TRUE(recipe->densityStyle.has_value());
  EXPECT_EQ(*recipe->densityStyle, (RecipeDensityStyle{1.8f, kDefaultBrightness, 3, 12.5f}));
  EXPECT_EQ(recipe->passes, 12.5 * 120 * 90);
  const QImage picture(Path(QStringLiteral("dense.png")));
  EXPECT_EQ(picture.depth(), 64);
  // Bit depth 16 in the PNG header.
  EXPECT_EQ(test::ReadAll(Path(QStringLiteral("dense.png"))).at(24), 16);

  // The renderer's own picture of the recipe, pixel for pixel.
  Recipe start = *recipe;
  const DensityPicture expected =
      RenderDensityPicture(start, recipe->passes,
                           DensitySettings{3, {ToneCurve::Log, 1.8f, kDefaultBrightness}})
          .value_or(DensityPicture{});
  EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGBX64) == expected.image);
  EXPECT_EQ(expected.drawn.recipe, *recipe);

  // Its recipe draws it again; at 8 bits each channel is the nearest level.
  const Finished again =
      Render({QStringLiteral("--recipe"), QStringLiteral("dense.png"), QStringLiteral("again.png")},
             dir_.path());
  ASSERT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_EQ(*RecipeOf(Path(QStringLiteral("again.png"))), *recipe);
  EXPECT_TRUE(QImage(Path(QStringLiteral("again.png"))).convertToFormat(QImage::Format_RGB32) ==
              EightBitPicture(expected.image));

  // --verify checks either depth against the recipe.
  for (const QString& name : {QStringLiteral("dense.png"), QStringLiteral("again.png")}) {
    const Finished verified = Render({QStringLiteral("--verify"), name}, dir_.path());
    EXPECT_EQ(verified.status, 0) << verified.err.toStdString();
    EXPECT_TRUE(verified.out.contains(QStringLiteral("shodný"))) << verified.out.toStdString();
  }
  // A 16-bit picture one level off in one pixel is not its recipe.
  QImage touched = picture.convertToFormat(QImage::Format_RGBX64);
  auto* pixel = reinterpret_cast<QRgba64*>(touched.scanLine(40)) + 60;
  pixel->setGreen(pixel->green() ^ 1);
  ASSERT_TRUE(SavePicture(touched, Path(QStringLiteral("touched.png")), PictureFormat::Png,
                          QByteArray::fromStdString(WriteRecipe(*recipe)))
                  .has_value());
  const Finished mismatch =
      Render({QStringLiteral("--verify"), QStringLiteral("touched.png")}, dir_.path());
  EXPECT_EQ(mismatch.status, 1);
  EXPECT_TRUE(mismatch.err.contains(QStringLiteral(" 1 z 10800 bodů se liší")))
      << mismatch.err.toStdString();

  // Passes given as a number are kept as such, also at another size.
  const Finished counted =
      Render({QStringLiteral("--recipe"), QStringLiteral("dense.png"), QStringLiteral("--passes"),
              QStringLiteral("5000"), QStringLiteral("counted.png")},
             dir_.path());
  ASSERT_EQ(counted.status, 0) << counted.err.toStdString();
  const std::optional<Recipe> countedRecipe = RecipeOf(Path(QStringLiteral("counted.png")));
  EXPECT_EQ(countedRecipe->passes, 5000u);
  EXPECT_EQ(countedRecipe->densityStyle->density, std::nullopt);
  const Finished countedLarger =
      Render({QStringLiteral("--recipe"), QStringLiteral("counted.png"), QStringLiteral("--size"),
              QStringLiteral("240x180"), QStringLiteral("counted-larger.png")},
             dir_.path());
  ASSERT_EQ(countedLarger.status, 0) << countedLarger.err.toStdString();
  EXPECT_EQ(RecipeOf(Path(QStringLiteral("counted-larger.png")))->passes, 5000u);

  // Twice the size draws four times the passes; --style plain draws the
  // plain picture of the same figure, and its recipe has no style.
  const Finished larger =
      Render({QStringLiteral("--recipe"), QStringLiteral("dense.png"), QStringLiteral("--size"),
              QStringLiteral("240x180"), QStringLiteral("larger.png")},
             dir_.path());
  ASSERT_EQ(larger.status, 0) << larger.err.toStdString();
  EXPECT_EQ(RecipeOf(Path(QStringLiteral("larger.png")))->passes, 4 * recipe->passes);
  const Finished plain =
      Render({QStringLiteral("--recipe"), QStringLiteral("dense.png"), QStringLiteral("--style"),
              QStringLiteral("plain"), QStringLiteral("plain.png")},
             dir_.path());
  ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
  const std::optional<Recipe> plainRecipe = RecipeOf(Path(QStringLiteral("plain.png")));
  EXPECT_FALSE(plainRecipe->densityStyle.has_value());
  QImage plainExpected = BlankPicture(*plainRecipe);
  RenderFigure(start, recipe->passes, plainExpected);
  EXPECT_TRUE(QImage(Path(QStringLiteral("plain.png"))).convertToFormat(QImage::Format_RGB32) ==
              plainExpected);
}

// A figure drawn short of its cycle is saved with a warning; a buffer
// beyond the memory limit is refused before anything is drawn.
// A density picture of the previous release (64 x 48, scatter 2, 60000
// passes), whose recipe names no tone rule: it was toned with the largest
// count as the top and a point in one cell. It verifies, and its recipe
// draws its very pixels and keeps the rule; the newest rule, asked for in
// the same recipe, draws it otherwise.
TEST_F(RenderProgram, ADensityPictureOfTheFirstToneRuleDrawsAgainExactly) {
  const QString old = QStringLiteral(KRESMAR_RENDER_DATA "/density-largest-count.png");
  const std::optional<Recipe> recipe = RecipeOf(old);
  ASSERT_TRUE(recipe.has_value());
  ASSERT_TRUE(recipe->densityStyle.has_value());
  EXPECT_EQ(recipe->densityStyle->tones, kLargestCountTones);
  const QImage saved = QImage(old).convertToFormat(QImage::Format_RGB32);

  const Finished verified = Render({QStringLiteral("--verify"), old}, dir_.path());
  EXPECT_EQ(verified.status, 0) << verified.err.toStdString();
  EXPECT_TRUE(verified.out.contains(QStringLiteral("shodný"))) << verified.out.toStdString();

  const Finished again =
      Render({QStringLiteral("--recipe"), old, QStringLiteral("again.png")}, dir_.path());
  ASSERT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_TRUE(QImage(Path(QStringLiteral("again.png"))).convertToFormat(QImage::Format_RGB32) ==
              saved);
  const Finished printed =
      Render({QStringLiteral("--print-recipe"), QStringLiteral("again.png")}, dir_.path());
  EXPECT_TRUE(printed.out.contains(QStringLiteral("\nDensityTones 1\n")))
      << printed.out.toStdString();
  EXPECT_EQ(Render({QStringLiteral("--verify"), QStringLiteral("again.png")}, dir_.path()).status,
            0);

  std::string newest = WriteRecipe(*recipe);
  newest.replace(newest.find("DensityTones 1"), 14, "DensityTones 2");
  QFile text(Path(QStringLiteral("newest.txt")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(newest.data(), static_cast<qint64>(newest.size()));
  text.close();
  const Finished redrawn = Render(
      {QStringLiteral("--recipe"), QStringLiteral("newest.txt"), QStringLiteral("newest.png")},
      dir_.path());
  ASSERT_EQ(redrawn.status, 0) << redrawn.err.toStdString();
  EXPECT_FALSE(QImage(Path(QStringLiteral("newest.png"))).convertToFormat(QImage::Format_RGB32) ==
               saved);
}

TEST_F(RenderProgram, DensityRenderWarnsOfAnIncompleteFigureAndRefusesTooMuchMemory) {
  const Finished shortRun =
      Render({QStringLiteral("--style"), QStringLiteral("density"), QStringLiteral("--size"),
              QStringLiteral("100x100"), QStringLiteral("--density"), QStringLiteral("1"),
              QStringLiteral("short.png")},
             dir_.path());
  EXPECT_EQ(shortRun.status, 0);
  EXPECT_EQ(shortRun.err,
            QStringLiteral("kresmar-render: varování: Obrazec není celý: čítače se k prvnímu "
                           "opakování dostanou až po 36000 průchodech, kreslí se jich 10000.\n"));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("short.png"))));
  const Finished quiet = Render({QStringLiteral("--recipe"), QStringLiteral("short.png"),
                                 QStringLiteral("--quiet"), QStringLiteral("quiet.png")},
                                dir_.path());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, QString());

  const auto needed = DensityRenderBytes(32767, 32767, 4);
  if (*needed <= RenderMemoryLimit()) GTEST_SKIP() << "this machine has the memory for it";
  const QStringList entries = test::Entries(dir_.path());
  const Finished huge =
      Render({QStringLiteral("--style"), QStringLiteral("density"), QStringLiteral("--size"),
              QStringLiteral("32767x32767"), QStringLiteral("--supersample"), QStringLiteral("4"),
              QStringLiteral("--passes"), QStringLiteral("1"), QStringLiteral("huge.png")},
             dir_.path());
  EXPECT_EQ(huge.status, 2);
  EXPECT_EQ(huge.err,
            QStringLiteral("kresmar-render: ") +
                QString::fromStdString(
                    DensityMemoryProblem(32767, 32767, 4, RenderMemoryLimit()).error_or("")) +
                QLatin1Char('\n'));
  EXPECT_EQ(test::Entries(dir_.path()), entries);
  // Its frames too, before any is drawn.
  const Finished frames =
      Render({QStringLiteral("--style"), QStringLiteral("density"), QStringLiteral("--size"),
              QStringLiteral("32767x32767"), QStringLiteral("--supersample"), QStringLiteral("4"),
              QStringLiteral("--passes"), QStringLiteral("1"), QStringLiteral("--animate"),
              QStringLiteral("zoom-x=10:20"), QStringLiteral("--frames"), QStringLiteral("2"),
              QStringLiteral("huge-%d.png")},
             dir_.path());
  EXPECT_EQ(frames.status, 2);
  EXPECT_TRUE(frames.err.contains(QStringLiteral("kreslení smí zabrat nejvýše")) &&
              frames.err.count(QLatin1Char('\n')) == 1)
      << frames.err.toStdString();
  EXPECT_EQ(test::Entries(dir_.path()), entries);
}

// A picture of 8192 x 8192: drawn and saved whole, the figure where the
// engine puts it.
TEST_F(RenderProgram, RendersAPictureOf8192By8192) {
  const Finished run =
      Render({QStringLiteral("--size"), QStringLiteral("8192x8192"), QStringLiteral("big.png")},
             dir_.path(), 600000);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const std::optional<Recipe> recipe = RecipeOf(Path(QStringLiteral("big.png")));
  ASSERT_TRUE(recipe.has_value());
  EXPECT_EQ(recipe->passes, 36000u);
  EXPECT_EQ(recipe->centreX, 4096.0f);

  QImage expected = BlankPicture(*recipe);
  Recipe start = *recipe;
  start.passes = 0;
  RenderFigure(start, recipe->passes, expected);
  // The image is larger than Qt's reader takes by default.
  QImageReader::setAllocationLimit(0);
  const QImage picture =
      QImage(Path(QStringLiteral("big.png"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(picture.size(), QSize(8192, 8192));
  EXPECT_TRUE(picture == expected);
  // X formula 7 on a canvas 8192 wide reaches 4096 +- 100 x (2048 + 60) / 100.
  int left = 8192;
  int right = -1;
  for (int y = 0; y < 8192; y += 4) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < 8192; ++x) {
      if ((line[x] & 0xFFFFFF) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  EXPECT_GE(left, 1988);
  EXPECT_LT(left, 2100);
  EXPECT_GT(right, 6100);
  EXPECT_LE(right, 6204);
}

// The same file, byte for byte, from one thread, from four and from every
// core (the default), for a figure with scatter and colour scheme 4.
TEST_F(RenderProgram, EveryThreadCountWritesTheSameFile) {
  const QStringList figure = {QStringLiteral("--colour-scheme"), QStringLiteral("4"),
                              QStringLiteral("--scatter-x"),     QStringLiteral("15"),
                              QStringLiteral("--passes"),        QStringLiteral("1100007")};
  QByteArray first;
  for (const QString& threads : {QStringLiteral("1"), QStringLiteral("4"), QString()}) {
    SCOPED_TRACE(threads.toStdString());
    const QString name = QStringLiteral("threads-%1.png").arg(threads);
    QStringList args = figure;
    if (!threads.isEmpty()) args << QStringLiteral("--threads") << threads;
    const Finished run = Render(args << name, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray bytes = test::ReadAll(Path(name));
    ASSERT_FALSE(bytes.isEmpty());
    if (first.isEmpty()) first = bytes;
    EXPECT_TRUE(bytes == first);
  }
}

// --compression reaches the PNG writer: the same pixels and recipe, the
// file stored without compression, smaller at the default and smaller
// still at 9.
TEST_F(RenderProgram, CompressionChangesTheFileNotThePicture) {
  const QStringList figure = {QStringLiteral("--colour-scheme"), QStringLiteral("4"),
                              QStringLiteral("--scatter-x"),     QStringLiteral("40"),
                              QStringLiteral("--scatter-y"),     QStringLiteral("40"),
                              QStringLiteral("--passes"),        QStringLiteral("300000")};
  qint64 sizes[3] = {};
  QImage pictures[3];
  const QString levels[3] = {QStringLiteral("0"), QString(), QStringLiteral("9")};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(levels[i].toStdString());
    const QString name = QStringLiteral("level-%1.png").arg(i);
    QStringList args = figure;
    if (!levels[i].isEmpty()) args << QStringLiteral("--compression") << levels[i];
    const Finished run = Render(args << name, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    sizes[i] = QFileInfo(Path(name)).size();
    pictures[i] = QImage(Path(name)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(pictures[i].isNull());
    EXPECT_EQ(RecipeOf(Path(name)), RecipeOf(Path(QStringLiteral("level-0.png"))));
  }
  // Stored: three bytes a pixel at least.
  EXPECT_GE(sizes[0], 640LL * 480 * 3);
  EXPECT_LT(sizes[1], sizes[0]);
  EXPECT_LE(sizes[2], sizes[1]);
  EXPECT_TRUE(pictures[1] == pictures[0]);
  EXPECT_TRUE(pictures[2] == pictures[0]);
}

}  // namespace
}  // namespace kresmar
