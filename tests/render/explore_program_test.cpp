// kresmar-render --explore run as a program: repeatable folders whatever
// the threads, variations that keep their formulas, grids around their
// original, and the pictures' recipes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <map>
#include <string>

#include "canvas/picture_file.h"
#include "engine/recipe.h"
#include "support/file_util.h"
#include "support/render_program.h"

namespace kresmar {
namespace {

// Every file of a folder by name, with its bytes.
std::map<QString, QByteArray> FolderBytes(const QString& path) {
  // Comparing two of these maps compares file names and contents at once, so a missing or extra
  // file also shows as a difference. Subfolders are left out, and a file that cannot be opened
  // counts as empty after its failed check.
  std::map<QString, QByteArray> files;
  for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name)) {
    QFile file(path + "/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    files[name] = file.readAll();
  }
  return files;
}

// A picture without a readable recipe fails the check but yields an empty text, so the calling
// test runs on and reports the rest.
std::string RecipeText(const QString& png) {
  const RecipeReadResult read = ReadPictureRecipe(png);
  EXPECT_TRUE(read.has_value()) << png.toStdString();
  return read.value_or(QByteArray()).toStdString();
}

// Goes through RecipeText and the parser. When parsing fails, the caller gets a default Recipe
// besides the recorded failure, so later comparisons may fail as well.
Recipe RecipeOf(const QString& png) {
  const RecipeParseResult parsed = ReadRecipe(RecipeText(png));
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error());
  return parsed.value_or(Recipe{});
}

// The value of a recipe's field, or "" when it has none.
std::string Field(const std::string& text, const std::string& name) {
  // The line break before and the space after make the whole name match at the start of a line, so
  // a longer name ending the same way is not taken for it. A field on the very first line is not
  // found.
  const std::size_t at = text.find("\n" + name + " ");
  if (at == std::string::npos) return {};
  // The 2 stands for the line break and the space. In "\nPasses 20000\n" the match is at 0 and the
  // name has 6 letters, so the value starts at 8.
  const std::size_t start = at + name.size() + 2;
  // Without a closing line break find gives npos, and the count is then so large that substr takes
  // the rest of the text.
  return text.substr(start, text.find('\n', start) - start);
}

using ExploreProgram = test::RenderProgramTest;
using test::Finished;

// A small picture with few passes keeps the many program runs quick. The output name has to be
// added after these options.
const QStringList kSmall = {"--size", "160x120", "--passes", "20000"};

TEST_F(ExploreProgram, SameSeedSameFolderOnAnyThreadsOtherSeedOtherFolder) {
  std::map<QString, std::map<QString, QByteArray>> folders;
  // Folders a and b differ only in the number of threads, b and c only in the seed, so each
  // comparison below tests one thing.
  for (const auto& [name, seed, threads] :
       {std::tuple{"a", "5", "1"}, std::tuple{"b", "5", "4"}, std::tuple{"c", "6", "4"}}) {
    const Finished run = Run(QStringList{"--explore", "6", "--seed", seed, "--threads", threads} +
                             kSmall + QStringList{name});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QString("Semínko průzkumu: ") + seed)) << run.out.toStdString();
    folders[name] = FolderBytes(Path(name));
  }
  ASSERT_EQ(folders["a"].size(), 7u);  // six figures and the sheet
  EXPECT_TRUE(folders["a"].count("006.png") && folders["a"].count("sheet.png"));
  EXPECT_EQ(folders["a"], folders["b"]);
  EXPECT_NE(folders["a"]["001.png"], folders["c"]["001.png"]);

  // Every figure is its recipe's picture, and its recipe says where it
  // came from.
  for (const auto& [file, bytes] : folders["a"]) {
    // The sheet is a collection of thumbnails, not a figure drawn from one recipe, so the checks
    // below do not apply to it.
    if (file == "sheet.png") continue;
    const Finished verify = Run({"--verify", Path("a/" + file)});
    EXPECT_EQ(verify.status, 0) << file.toStdString() << ": " << verify.err.toStdString();
    const std::string text = RecipeText(Path("a/" + file));
    EXPECT_EQ(Field(text, "ExploreSeed"), "5");
    EXPECT_NE(Field(text, "ExploreCandidate"), "");
    // This exploration started from no picture, so no parent may be recorded.
    EXPECT_EQ(Field(text, "ExploreParent"), "");
    EXPECT_EQ(Field(text, "Passes"), "20000");
  }
  const QImage sheet(Path("a/sheet.png"));
  EXPECT_GE(sheet.width(), 3 * 40);  // three columns of thumbnails
}

TEST_F(ExploreProgram, VariationsKeepTheFormulasAndNameTheirParent) {
  // The parent gets settings of its own, so that a child which fell back to the start-up figure
  // would fail the comparisons below.
  ASSERT_EQ(Run(QStringList{"--x-formula", "5", "--y-formula", "4", "--increment-2", "0.037",
                            "--zoom-x", "80", "--zoom-y", "80"} +
                kSmall + QStringList{"parent.png"})
                .status,
            0);
  const Recipe parent = RecipeOf(Path("parent.png"));
  const Finished run =
      Run({"--explore", "5", "--around", "parent.png", "--seed", "3", "--strength", "0.5", "out"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  int differing = 0;
  for (int i = 1; i <= 5; ++i) {
    const QString file = Path(QString("out/%1.png").arg(i, 3, 10, QChar('0')));
    const Recipe child = RecipeOf(file);
    // Boxes 0 and 1 hold the texts of the X and Y formulas.
    EXPECT_EQ(child.boxes[0], parent.boxes[0]);
    EXPECT_EQ(child.boxes[1], parent.boxes[1]);
    EXPECT_EQ(child.passes, parent.passes);
    EXPECT_EQ(Field(RecipeText(file), "ExploreParent"), "\"parent.png\"");
    // The next four fields are taken from the parent, so that a difference in them alone does not
    // count as a variation. What still differs must be a setting.
    Recipe settings = child;
    settings.passes = parent.passes;
    settings.c1 = parent.c1;
    settings.c2 = parent.c2;
    settings.atSave = parent.atSave;
    // The comparison adds 1 for each child that differs, so five children must give 5.
    differing += !(settings == parent);
  }
  EXPECT_EQ(differing, 5);

  // --vary changes only what it names.
  ASSERT_EQ(Run({"--explore", "4", "--around", "parent.png", "--seed", "3", "--vary", "zoom-y",
                 "--strength", "1", "zoomed"})
                .status,
            0);
  for (int i = 1; i <= 4; ++i) {
    Recipe child = RecipeOf(Path(QString("zoomed/%1.png").arg(i, 3, 10, QChar('0'))));
    // This check has to come before the zoom is overwritten. After that the rest of the recipe
    // must equal the parent's, which shows that nothing else was varied.
    EXPECT_NE(child.zoomY, parent.zoomY);
    child.zoomY = parent.zoomY;
    child.atSave = parent.atSave;
    EXPECT_EQ(child, parent) << i;
  }
}

TEST_F(ExploreProgram, GridHasTheOriginalInTheMiddle) {
  ASSERT_EQ(
      Run(QStringList{"--x-formula", "5", "--y-formula", "4"} + kSmall + QStringList{"parent.png"})
          .status,
      0);
  QFile parentFile(Path("parent.png"));
  ASSERT_TRUE(parentFile.open(QIODevice::ReadOnly));
  const QImage parentImage(Path("parent.png"));
  const Recipe parent = RecipeOf(Path("parent.png"));

  // One setting: a row of five, the zoom rising from left to right.
  ASSERT_EQ(Run({"--explore", "5", "--around", "parent.png", "--grid", "zoom-x", "row"}).status, 0);
  std::vector<float> zooms;
  for (int i = 1; i <= 5; ++i) {
    zooms.push_back(RecipeOf(Path(QString("row/%1.png").arg(i, 3, 10, QChar('0')))).zoomX);
  }
  // Index 2 is the third of five tiles, the middle of the row, and must hold the original zoom
  // exactly.
  EXPECT_EQ(zooms[2], parent.zoomX);
  // is_sorted also accepts equal neighbours, so a row of five equal zooms would pass it. Comparing
  // the ends demands a real rise.
  EXPECT_TRUE(std::is_sorted(zooms.begin(), zooms.end()) && zooms.front() < zooms.back());
  // Files are numbered from 1, so 003.png belongs to zooms[2]. The images are compared, not the
  // file bytes, because the recipes inside may differ in atSave.
  EXPECT_EQ(QImage(Path("row/003.png")), parentImage);

  // Two settings: a grid of three by three, the middle tile the original.
  ASSERT_EQ(
      Run({"--explore", "3", "--around", "parent.png", "--grid", "increment-1,scatter-x", "grid"})
          .status,
      0);
  // Three by three tiles and the sheet make 10 files.
  EXPECT_EQ(QDir(Path("grid")).entryList(QDir::Files).size(), 10);
  Recipe middle = RecipeOf(Path("grid/005.png"));
  middle.atSave = parent.atSave;
  EXPECT_EQ(middle, parent);
  EXPECT_EQ(QImage(Path("grid/005.png")), parentImage);
  // Tiles are numbered row by row, so 004 is the left neighbour of the middle one and 008 = 5 + 3
  // the one below it. The first setting named changes along a row, the second from row to row.
  EXPECT_NE(RecipeOf(Path("grid/004.png")).increment1, parent.increment1);
  EXPECT_NE(RecipeOf(Path("grid/008.png")).boxes[6], parent.boxes[6]);  // scatter up
}

TEST_F(ExploreProgram, RefusesWhatDoesNotFit) {
  // The subfolder is what makes "full" a folder that is not empty.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("full/x"));
  ASSERT_TRUE(test::WriteAll(Path("a-file"), "not a folder"));
  struct Case {
    QStringList args;
    const char* says;
  };
  // p.png is never created. The cases that name it expect a complaint about the options, so those
  // have to be checked before the missing picture is reported.
  const std::vector<Case> cases = {
      {{"--explore", "4", "--vary", "zoom-x", "out"}, "--around"},
      {{"--explore", "4", "--around", "p.png", "--grid", "zoom-x", "out"}, "liché"},
      {{"--explore", "3", "--around", "p.png", "--grid", "zoom-x", "--vary", "red", "out"},
       "nelze použít spolu"},
      {{"--explore", "3", "--around", "p.png", "--grid", "zoom-x,red,blue", "out"},
       "jedno nebo dvě"},
      {{"--explore", "3", "--vary", "formula", "out"}, "neznám"},
      {{"--explore", "0", "out"}, "od 1"},
      {{"--explore", "3", "--dpi", "300", "out"}, "nepatří"},
      {{"--explore", "3", "--print", "40x30cm", "out"}, "nepatří"},
      {{"--explore", "3"}, "Chybí složka"},
      // An empty name is no folder (and never the root of the drive).
      {{"--explore", "1", "--passes", "100", ""}, "prázdný"},
      {{"--around", "p.png", "out.png"}, "patří k průzkumu"},
      {{"--explore", "2", "full"}, "není prázdná"},
      {{"--explore", "2", "a-file"}, "„a-file“ je soubor, ne složka"},
      {{"--explore", "2", "a-file/sub"}, "vede přes soubor"},
      {{"--explore", "2", "--around", "missing.png", "out"}, "missing.png"},
  };
  for (const Case& c : cases) {
    const Finished run = Run(c.args);
    // Any status but 0 will do here; the text is what tells the refusals apart.
    EXPECT_NE(run.status, 0) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(QString(c.says)))
        << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
  }
  // Refusing a folder in use must leave its contents alone.
  EXPECT_TRUE(QDir(Path("full/x")).exists());
}

// With no figure worth keeping (one pass of each is at most a dot), the
// exploration fails with one line and writes nothing, not even an empty
// sheet; a folder it made is gone again, one it was given stays.
TEST_F(ExploreProgram, KeepingNoFigureFailsAndWritesNothing) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("given"));
  // Neither "new" nor "deeper" exists beforehand, so the second run has two levels to clear away.
  for (const char* folder : {"given", "new/deeper"}) {
    const Finished run = Run({"--explore", "2", "--passes", "1", "--seed", "5", folder});
    EXPECT_EQ(run.status, 1) << folder;
    // The message gives the number of candidates tried, 200 for the two figures asked for.
    EXPECT_TRUE(run.err.startsWith("kresmar-render: Z 200 kandidátů se nehodí žádný obrazec"))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    // The seed is printed even when the run fails, and nothing else goes to the standard output.
    EXPECT_EQ(run.out, "Semínko průzkumu: 5\n");
  }
  EXPECT_TRUE(QDir(Path("given")).isEmpty());
  // The listing takes in files and folders, so "new" must be gone along with "deeper", and no
  // stray file may remain beside "given".
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"given"});
}

}  // namespace
}  // namespace kresmar
