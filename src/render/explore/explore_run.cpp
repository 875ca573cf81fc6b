/*
 * Finds figures worth keeping and writes them as numbered PNG files into an empty or new folder,
 * with a contact sheet of them. RunExplore drives it: ExploreCandidate builds the recipe of a
 * candidate number, MeasureRecipe and JudgeFigure sort out random figures and variations, and
 * DrawFigure, Thumbnail and ContactSheet make the pictures. A grid of stepped settings skips the
 * judging. In the parallel loops an index writes only its own slot of vectors sized beforehand, so
 * they take no lock. Numbering follows the candidate order, not the order in which threads finish.
 */
#include "render/explore_run.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "canvas/picture_file.h"
#include "canvas/pixel_rules.h"
#include "engine/figure_run.h"
#include "platform/worker_group.h"
#include "render/density.h"
#include "render/explore_sample.h"
#include "render/render_figure.h"

namespace kresmar {

namespace {

// `work(i)` for every i below `count`, on up to `threads` threads; the
// caller's thread takes part.
template <typename Work>
void ForEachInParallel(std::size_t count, unsigned threads, const Work& work) {
  // The shared counter hands out each index once, so a slow item holds up only the thread that has
  // it. Values past `count`, taken as the threads run out of work, are simply dropped.
  std::atomic<std::size_t> next{0};
  WorkerGroup group;
  const auto worker = [&] {
    for (std::size_t i = next++; i < count && !group.Stopping(); i = next++) work(i);
  };
  // One thread fewer than asked for, because the caller works too: 4 threads give 3 helpers. 0
  // counts as 1 and gives none, and there are never more helpers than items.
  const std::size_t helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, count);
  // The first helper that does not start ends the loop; the caller's own `worker()` below still
  // goes through the indices.
  for (std::size_t t = 0; t < helpers && group.Start(worker); ++t) {
  }
  worker();
  // The helpers hold `next` and `work` by reference, so they have to be done before this function
  // returns.
  group.Finish();
}

// Digits 5 x 7, one row a byte, the leftmost column the highest of 5 bits.
constexpr unsigned char kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};
constexpr int kDigitScale = 2;
// Seven rows of 2 pixels plus 6 of margin make 20, which leaves 3 pixels above and 3 below the
// digits.
constexpr int kLabelHeight = 7 * kDigitScale + 6;
constexpr int kGap = 6;
constexpr QRgb kSheetBackground = 0xFF202020u;
constexpr QRgb kLabelColour = 0xFFF0F0F0u;

// Centres `label` in a strip kLabelHeight high. A character that is not a digit takes up its place
// but draws nothing. Columns outside the sheet are skipped while rows are not checked, so the
// caller has to leave the whole strip inside the sheet, as ContactSheet does.
void DrawLabel(QImage& sheet, int left, int top, int width, const std::string& label) {
  const int advance = 6 * kDigitScale;
  // The empty column after the last digit does not count, or the text would sit too far left:
  // three digits take 3 * 12 - 2 = 34 pixels.
  const int textWidth = static_cast<int>(label.size()) * advance - kDigitScale;
  int x0 = left + (width - textWidth) / 2;
  const int y0 = top + (kLabelHeight - 7 * kDigitScale) / 2;
  for (const char c : label) {
    if (c >= '0' && c <= '9') {
      const auto& glyph = kDigits[c - '0'];
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if ((glyph[row] & (0x10 >> col)) == 0) continue;
          for (int dy = 0; dy < kDigitScale; ++dy) {
            // Writing whole QRgb values needs a sheet of 32 bits a pixel; ContactSheet makes it
            // Format_RGB32.
            auto* line = reinterpret_cast<QRgb*>(sheet.scanLine(y0 + row * kDigitScale + dy));
            for (int dx = 0; dx < kDigitScale; ++dx) {
              const int x = x0 + col * kDigitScale + dx;
              if (x >= 0 && x < sheet.width()) line[x] = kLabelColour;
            }
          }
        }
      }
    }
    x0 += advance;
  }
}

// A drawn figure, 8 bits a channel, and the recipe of what was drawn.
struct Drawn {
  QImage image;
  Recipe recipe;
};

// Gives nothing when there is no picture to save, which RunExplore reports as a lack of memory.
// The recipe returned is the one the renderer hands back, not the argument, so the saved text
// tells what was really drawn.
std::optional<Drawn> DrawFigure(const Recipe& recipe, std::uint64_t passes) {
  Drawn drawn;
  if (recipe.densityStyle) {
    const DensitySettings settings = DensitySettingsOf(recipe);
    Result<DensityPicture> picture = RenderDensityPicture(recipe, passes, settings);
    if (!picture) return std::nullopt;
    drawn.image = EightBitPicture(picture->image);
    drawn.recipe = picture->drawn.recipe;
  } else {
    drawn.image = BlankPicture(recipe);
    if (drawn.image.isNull()) return std::nullopt;
    RenderSettings settings;
    // RunExplore already draws several figures at once, one to a thread, so a figure does not
    // split up its own work.
    settings.threads = 1;
    drawn.recipe = RenderFigure(recipe, passes, drawn.image, {}, settings);
  }
  if (drawn.image.isNull()) return std::nullopt;
  return drawn;
}

// The settings of a figure, without what its drawing did: for telling two
// candidates of the same settings apart.
Recipe SettingsOf(Recipe recipe) {
  recipe.passes = 0;
  recipe.atSave.reset();
  // The current c1 and c2 are replaced by their start values, so two recipes compare equal with ==
  // when only their progress differs.
  recipe.c1 = recipe.startC1;
  recipe.c2 = recipe.startC2;
  return recipe;
}

}  // namespace

std::string ExploreRecipeLines(std::uint64_t seed, std::uint64_t candidate,
                               const std::optional<std::string>& parent) {
  std::string lines = "ExploreSeed " + std::to_string(seed) + "\nExploreCandidate " +
                      std::to_string(candidate) + "\n";
  if (parent) {
    // The same escapes as every text of a recipe.
    Recipe carrier = DefaultRecipe();
    // The name travels through WriteRecipe in a text field of a throwaway recipe, and the escaped
    // form is cut out again. 15 is the length of "ProgramVersion " with its space; the cut ends at
    // the line's end.
    carrier.programVersion = *parent;
    const std::string written = WriteRecipe(carrier);
    const std::size_t at = written.find("ProgramVersion ");
    const std::size_t end = written.find('\n', at);
    lines += "ExploreParent " + written.substr(at + 15, end - at - 15) + "\n";
  }
  return lines;
}

std::string ExploreFileName(std::uint64_t number, std::uint64_t count) {
  std::string digits = std::to_string(number);
  // At least three digits, and more when the count needs them, so that names sort in number order:
  // figure 7 of 12 is 007.png, figure 7 of 1200 is 0007.png.
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count).size());
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits + ".png";
}

// Builds a candidate from the job and its number alone, so RunExplore may call it for many numbers
// at once and in any order. `job.fix`, when set, is then called from several threads. Without a
// parent the figure is random, with a parent it is a variation, and with a grid it is a stepped
// tile.
Recipe ExploreCandidate(const ExploreJob& job, std::uint64_t candidate) {
  Recipe recipe;
  if (!job.parent) {
    recipe = RandomFigure(job.base, job.seed, candidate);
  } else if (job.grid.empty()) {
    recipe = MutateFigure(*job.parent, job.seed, candidate, job.strength, job.vary);
  } else {
    // Tile `candidate` of a grid of n x n (two settings) or a row of n: the
    // first setting across, the second down, the middle the parent.
    const auto n = static_cast<std::int64_t>(job.figures);
    // For n = 5 the offsets run from -2 to 2: candidate 7 is column 2, row 1, so offsets 0 and -1,
    // and candidate 12 is the parent. For n = 4 they run from -2 to 1.
    const int steps = static_cast<int>(n / 2);
    const auto index = static_cast<std::int64_t>(candidate);
    recipe = SteppedFigure(*job.parent, job.grid[0], static_cast<int>(index % n) - steps, steps,
                           job.strength);
    if (job.grid.size() > 1) {
      // The second step starts from the result of the first, so a tile carries both changes.
      recipe = SteppedFigure(recipe, job.grid[1], static_cast<int>(index / n) - steps, steps,
                             job.strength);
    }
  }
  if (job.fix) job.fix(recipe);
  // Cleared after `fix`, so that a candidate starts undrawn whatever the parent or `fix` left in
  // these fields.
  recipe.passes = 0;
  recipe.changed = false;
  recipe.atSave.reset();
  return recipe;
}

// Shrinks by a whole factor, and takes from each block the pixel that differs most from the
// background. An average would fade thin lines and single points until they vanish.
QImage Thumbnail(const QImage& picture, std::int32_t background, int maxWidth) {
  // Rounded up, so the result is not wider than `maxWidth`: 1000 pixels for at most 300 give
  // factor 4 and a width of 250. The height takes the same factor and has no limit of its own. A
  // `maxWidth` of 0 would divide by zero.
  const int factor = std::max(1, (picture.width() + maxWidth - 1) / maxWidth);
  const int width = std::max(1, picture.width() / factor);
  const int height = std::max(1, picture.height() / factor);
  const QImage source = picture.convertToFormat(QImage::Format_RGB32);
  QImage thumb(width, height, QImage::Format_RGB32);
  // Has to come before the loops, which write straight into the scan lines.
  if (thumb.isNull() || source.isNull()) return {};
  const QRgb ground = CanvasPixel(background);
  const auto distance = [&](QRgb p) {
    return std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
           std::abs(qBlue(p) - qBlue(ground));
  };
  for (int ty = 0; ty < height; ++ty) {
    auto* out = reinterpret_cast<QRgb*>(thumb.scanLine(ty));
    for (int tx = 0; tx < width; ++tx) {
      QRgb best = ground;
      // Below any real distance, so the first pixel of a block is taken even when it equals the
      // background. Later pixels win only when strictly farther away.
      int bestDistance = -1;
      // The limit matters when the picture is lower than `factor`: the single row left then covers
      // fewer source rows than a full block.
      for (int y = ty * factor; y < std::min(source.height(), (ty + 1) * factor); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = tx * factor; x < std::min(source.width(), (tx + 1) * factor); ++x) {
          const int d = distance(in[x]);
          if (d > bestDistance) {
            bestDistance = d;
            best = in[x];
          }
        }
      }
      out[tx] = 0xFF000000u | best;
    }
  }
  return thumb;
}

// Each tile is as large as the largest thumbnail, with its label strip below, so rows and labels
// line up. Smaller thumbnails sit at the top left of their tile; a null one leaves it empty.
QImage ContactSheet(const std::vector<QImage>& thumbnails, const std::vector<std::string>& labels,
                    int columns) {
  int tileWidth = 1;
  int tileHeight = 1;
  for (const QImage& thumb : thumbnails) {
    tileWidth = std::max(tileWidth, thumb.width());
    tileHeight = std::max(tileHeight, thumb.height());
  }
  // Kept between 1 and the number of thumbnails, so there are no empty columns and no division by
  // zero below.
  columns = std::max(
      1, std::min<int>(columns, static_cast<int>(std::max<std::size_t>(1, thumbnails.size()))));
  // Rounded up: 7 thumbnails in 3 columns need (7 + 2) / 3 = 3 rows.
  const int rows = static_cast<int>((thumbnails.size() + columns - 1) / columns);
  QImage sheet(kGap + columns * (tileWidth + kGap),
               kGap + std::max(rows, 1) * (tileHeight + kLabelHeight + kGap), QImage::Format_RGB32);
  if (sheet.isNull()) return sheet;
  sheet.fill(kSheetBackground);
  for (std::size_t i = 0; i < thumbnails.size(); ++i) {
    const int left = kGap + static_cast<int>(i % columns) * (tileWidth + kGap);
    const int top = kGap + static_cast<int>(i / columns) * (tileHeight + kLabelHeight + kGap);
    const QImage thumb = thumbnails[i].convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < thumb.height(); ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(thumb.constScanLine(y));
      auto* out = reinterpret_cast<QRgb*>(sheet.scanLine(top + y)) + left;
      std::copy(in, in + thumb.width(), out);
    }
    if (i < labels.size()) DrawLabel(sheet, left, top + tileHeight, tileWidth, labels[i]);
  }
  return sheet;
}

// Prepares the folder, chooses the recipes, draws and saves them, and writes sheet.png last.
// Finding no figure is not an error: the outcome then still tells how many candidates were tried
// and why they were dropped.
Result<ExploreOutcome> RunExplore(const ExploreJob& job) {
  const QString folder = QString::fromStdString(job.folder);
  QDir dir(folder);
  if (dir.exists()) {
    if (!dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
             .isEmpty()) {
      return Unexpected("Složka „" + job.folder +
                        "“ není prázdná; průzkum se zapisuje do prázdné nebo nové složky.");
    }
  }
  // The folders made for it, the deepest first: gone again when no figure
  // is kept.
  QStringList made;
  QString existing = QFileInfo(folder).absoluteFilePath();
  // Climbs to the nearest path that exists. With only /a there, /a/b/c leaves /a/b/c and /a/b in
  // `made`, in the order in which they can be removed.
  while (!QFileInfo::exists(existing)) {
    made.push_back(existing);
    const QString up = QFileInfo(existing).absolutePath();
    if (up == existing) break;
    existing = up;
  }
  if (!dir.exists()) {
    // A file where the folder or one on its way should be.
    if (QFileInfo::exists(existing) && !QFileInfo(existing).isDir()) {
      const std::string file = QDir::toNativeSeparators(existing).toStdString();
      return Unexpected(made.isEmpty()
                            ? "„" + job.folder +
                                  "“ je soubor, ne složka; průzkum se zapisuje "
                                  "do prázdné nebo nové složky."
                            : "Složku „" + job.folder + "“ nelze vytvořit: vede přes soubor „" +
                                  file + "“, který není složka.");
    }
    if (!QDir().mkpath(folder)) return Unexpected("Složku „" + job.folder + "“ nelze vytvořit.");
  }

  ExploreOutcome outcome;
  // One counter for each verdict, indexed by its number; the size takes Seen as the highest.
  outcome.dropped.assign(static_cast<std::size_t>(Verdict::Seen) + 1, 0);
  std::vector<Recipe> kept;
  std::vector<std::uint64_t> keptCandidates;
  std::vector<std::uint64_t> keptWork;  // passes each drawing works out
  const unsigned threads = std::max(1u, job.threads);

  if (!job.grid.empty()) {
    // A grid is drawn whole: every tile is kept.
    const std::uint64_t tiles = job.grid.size() > 1 ? job.figures * job.figures : job.figures;
    for (std::uint64_t i = 0; i < tiles; ++i) {
      kept.push_back(ExploreCandidate(job, i));
      keptCandidates.push_back(i);
    }
    outcome.candidates = tiles;
  } else {
    // Candidates are judged in batches on every thread, and then taken in
    // their order, so the figures kept are the same with any number.
    std::vector<std::uint64_t> keptHashes;
    std::vector<Recipe> keptSettings;
    const std::uint64_t limit = job.figures * job.candidatesPerFigure;
    // Several candidates for each thread, so that one slow measurement does not leave the others
    // idle: 8 threads take 32 at a time.
    const std::uint64_t batch = std::max<std::uint64_t>(16, 4 * threads);
    for (std::uint64_t first = 0; kept.size() < job.figures && first < limit; first += batch) {
      const std::uint64_t count = std::min(batch, limit - first);
      std::vector<Recipe> recipes(count);
      std::vector<FigureMeasures> measures(count);
      ForEachInParallel(count, threads, [&](std::size_t i) {
        recipes[i] = ExploreCandidate(job, first + i);
        measures[i] = MeasureRecipe(recipes[i], job.passes);
      });
      // Goes one by one, since a verdict depends on the figures kept before it. Once enough are
      // kept, the rest of the batch is ignored and not counted, as the batch size depends on the
      // number of threads.
      for (std::uint64_t i = 0; i < count && kept.size() < job.figures; ++i) {
        Verdict verdict = JudgeFigure(measures[i], keptHashes);
        // A variation that only changed colours has the shape of one kept:
        // it is seen only when its settings are the same.
        if (job.parent && verdict == Verdict::Seen) {
          const Recipe settings = SettingsOf(recipes[i]);
          verdict =
              std::find(keptSettings.begin(), keptSettings.end(), settings) != keptSettings.end()
                  ? Verdict::Seen
                  : Verdict::Kept;
        }
        outcome.candidates = first + i + 1;
        if (verdict != Verdict::Kept) {
          ++outcome.dropped[static_cast<std::size_t>(verdict)];
          continue;
        }
        // These lists grow together; the same index means the same figure in each of them.
        keptHashes.push_back(measures[i].hash);
        keptSettings.push_back(SettingsOf(recipes[i]));
        kept.push_back(recipes[i]);
        keptCandidates.push_back(first + i);
        keptWork.push_back(measures[i].work);
      }
    }
  }

  if (kept.empty()) {
    // rmdir removes only empty folders, and a folder that was there before is not in `made`.
    for (const QString& path : made) QDir().rmdir(path);
    return outcome;
  }

  // The kept figures drawn and written, each on one thread.
  const std::optional<std::string> parent =
      job.parent ? std::optional<std::string>(job.parentName) : std::nullopt;
  std::vector<QImage> thumbnails(kept.size());
  std::vector<std::string> labels(kept.size());
  std::vector<std::string> errors(kept.size());
  outcome.files.resize(kept.size());
  // The longest drawings first, so that no thread is left with one at the
  // end; the files are the same in any order.
  if (!job.grid.empty()) {
    // Grid tiles were not measured, so their work is found here; judged figures brought theirs
    // from MeasureRecipe.
    keptWork.resize(kept.size());
    ForEachInParallel(kept.size(), threads,
                      [&](std::size_t i) { keptWork[i] = PassesToDraw(kept[i], job.passes); });
  }
  const std::vector<std::uint64_t>& work = keptWork;
  std::vector<std::size_t> order(kept.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return work[a] > work[b]; });
  ForEachInParallel(kept.size(), threads, [&](std::size_t next) {
    // `next` is a place in the drawing order and `i` the figure's own number, so names, labels and
    // errors do not depend on the sorting.
    const std::size_t i = order[next];
    const std::string file = ExploreFileName(i + 1, kept.size());
    outcome.files[i] = file;
    // The file name without ".png", which leaves the digits that DrawLabel can draw.
    labels[i] = file.substr(0, file.size() - 4);
    const std::optional<Drawn> drawn = DrawFigure(kept[i], job.passes);
    if (!drawn) {
      errors[i] = file + ": na obrázek není dost paměti.";
      return;
    }
    const QByteArray recipe = QByteArray::fromStdString(
        WriteRecipe(drawn->recipe) + ExploreRecipeLines(job.seed, keptCandidates[i], parent));
    const PictureResult saved =
        SavePicture(drawn->image, folder + "/" + QString::fromStdString(file), PictureFormat::Png,
                    recipe, kPictureDpi, kPngCompression, 1);
    if (!saved) {
      errors[i] = file + ": " + saved.error().toStdString();
      return;
    }
    thumbnails[i] = Thumbnail(drawn->image, kept[i].background);
  });
  // Looked through in file order, so the error reported is that of the lowest number, whichever
  // drawing failed first.
  for (const std::string& error : errors) {
    if (!error.empty()) return Unexpected(error);
  }
  outcome.kept = kept.size();

  // A sheet about as wide as it is high in tiles: 10 figures give 4 columns and 3 rows. A grid
  // takes its own side instead, so that its tiles stand where ExploreCandidate placed them.
  int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(kept.size()))));
  if (!job.grid.empty()) columns = static_cast<int>(job.figures);
  const QImage sheet = ContactSheet(thumbnails, labels, columns);
  if (sheet.isNull()) return Unexpected(std::string("Na přehled obrázků není dost paměti."));
  // Strips of the PNG on every thread give the same bytes as on one.
  const PictureResult saved = SavePicture(sheet, folder + "/sheet.png", PictureFormat::Png, {},
                                          kPictureDpi, kPngCompression, threads);
  if (!saved) return Unexpected("sheet.png: " + saved.error().toStdString());
  return outcome;
}

}  // namespace kresmar
