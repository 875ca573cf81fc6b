// A recipe's figure as an SVG for a pen plotter: every point the plain
// render plots lies under a stroke, the layers and units are what plotting
// tools read, and the file carries its recipe and settings.
#include "render/plot_figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/formulas.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/recipe.h"
#include "engine/render_pass.h"
#include "support/segment_distance.h"

namespace kresmar::plot {
namespace {

// Draws figures with PlotFigure() and judges them by reading the SVG text back. PathsOf() turns
// path data into points with a layer number, counted from 1, and SegmentIndex files their segments
// in a grid. The first test then replays the recipe through RenderPass() and asks the index how
// far each point lies from a stroke; this holds only while both start from the same recipe and run
// the same number of passes. The other tests scan the tags for layers and pens, and feed the
// recipe and settings carried by the file back into PlotFigure().
struct Path {
  std::size_t layer;
  std::vector<Vertex> points;
};

// Takes one number off the front of the caller's view. From "12.5,3" it returns 12.5 and leaves
// ",3", whose comma the next call skips; from_chars itself accepts no leading blanks.
double Number(std::string_view& text) {
  while (!text.empty() && (text[0] == ' ' || text[0] == ',')) text.remove_prefix(1);
  double value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(read.ec, std::errc()) << text.substr(0, 20);
  text.remove_prefix(static_cast<std::size_t>(read.ptr - text.data()));
  return value;
}

// The paths of the file's layers, from their M, L and h commands (the only
// ones it writes); a layer is a top-level group.
std::vector<Path> PathsOf(const std::string& svg) {
  std::vector<Path> paths;
  std::size_t layers = 0;
  std::size_t nextLayer = svg.find("<g ");
  for (std::size_t at = svg.find("<path d=\""); at != std::string::npos;
       at = svg.find("<path d=\"", at + 1)) {
    // The layer: how many layers opened before the path.
    while (nextLayer != std::string::npos && nextLayer < at) {
      // Both searches only move forward, so each group is counted once. A path between the second
      // and third group tags gets layer 2.
      ++layers;
      nextLayer = svg.find("<g ", nextLayer + 1);
    }
    const std::size_t end = svg.find('"', at + 9);
    // The 9 is the length of the path tag up to and including the opening quote. The view points
    // into svg and copies nothing.
    std::string_view d(svg.data() + at + 9, end - at - 9);
    Path path{0, {}};
    // A command holds until the next letter, so "M0,0 5,0h2" gives (0,0), (5,0) and (7,0).
    char command = 0;
    while (!d.empty()) {
      if (d[0] == 'M' || d[0] == 'L' || d[0] == 'h') {
        command = d[0];
        d.remove_prefix(1);
      }
      if (command == 'h') {
        const double dx = Number(d);
        // h is a relative step along x and needs a point before it, which the M at the start of a
        // path supplies.
        path.points.push_back({path.points.back().x + dx, path.points.back().y});
      } else {
        const double x = Number(d);
        const double y = Number(d);
        path.points.push_back({x, y});
      }
      while (!d.empty() && d[0] == ' ') d.remove_prefix(1);
    }
    path.layer = layers;
    paths.push_back(std::move(path));
  }
  return paths;
}

using test::SegmentDistance;

// The distance from each point to the nearest segment of the paths, through
// a grid of the segments.
class SegmentIndex {
 public:
  // A segment is filed in every cell its bounding box touches: one from (0.5, 0.5) to (2.5, 1.5)
  // goes into 3 by 2 cells. That can be more cells than it crosses, but never fewer. A path of a
  // single point adds nothing.
  explicit SegmentIndex(const std::vector<Path>& paths) {
    for (const Path& path : paths) {
      for (std::size_t i = 0; i + 1 < path.points.size(); ++i) {
        const Vertex a = path.points[i];
        const Vertex b = path.points[i + 1];
        const long x0 = Cell(std::min(a.x, b.x));
        const long x1 = Cell(std::max(a.x, b.x));
        const long y0 = Cell(std::min(a.y, b.y));
        const long y1 = Cell(std::max(a.y, b.y));
        for (long x = x0; x <= x1; ++x) {
          for (long y = y0; y <= y1; ++y) cells_[{x, y}].push_back({a, b});
        }
      }
    }
  }
  // The distance when it is within a cell, else infinity.
  double Distance(const Vertex& p) const {
    double best = INFINITY;
    const long cx = Cell(p.x);
    const long cy = Cell(p.y);
    // Whatever lies within one cell's width of p is in one of these nine cells, so no segment that
    // near can be missed. A segment met in several cells is only measured again, which leaves the
    // minimum as it is.
    for (long x = cx - 1; x <= cx + 1; ++x) {
      for (long y = cy - 1; y <= cy + 1; ++y) {
        const auto found = cells_.find({x, y});
        if (found == cells_.end()) continue;
        for (const auto& [a, b] : found->second) best = std::min(best, SegmentDistance(p, a, b));
      }
    }
    return best;
  }

 private:
  // In millimetres, like the paths. It must not be smaller than the reach tested below, or a
  // stroke near enough could lie outside the nine cells.
  static constexpr double kCell = 1;
  // floor and not a plain cast: a cast would put -0.5 and 0.5 both in cell 0, making that cell
  // twice as wide.
  static long Cell(double v) { return static_cast<long>(std::floor(v / kCell)); }
  std::map<std::pair<long, long>, std::vector<std::pair<Vertex, Vertex>>> cells_;
};

// The default recipe with some boxes replaced, each given by its index and new text, and a fixed
// seed so that a case is the same in every run.
Recipe FigureRecipe(std::initializer_list<std::pair<int, std::string>> boxes, float increment1,
                    float increment2) {
  Recipe recipe = DefaultRecipe();
  recipe.seed = 1;
  for (const auto& [box, text] : boxes) recipe.boxes[static_cast<std::size_t>(box)] = text;
  recipe.increment1 = increment1;
  recipe.increment2 = increment2;
  return recipe;
}

TEST(PlotFigure, EveryPointThePlainRenderPlotsLiesUnderAStroke) {
  const struct {
    const char* name;
    Recipe recipe;
    std::uint64_t passes;
    std::optional<Page> page;  // else the picture at 96 dpi
  } cases[] = {
      {"start-up figure", DefaultRecipe(), 36000, std::nullopt},
      {"smooth curves",
       FigureRecipe({{0, std::string(ListTexts(Catalogue::XFormula)[3])},
                     {1, std::string(ListTexts(Catalogue::YFormula)[4])}},
                    0.002f, 0.005f),
       100000, std::nullopt},
      {"scatter, on a page with margins", FigureRecipe({{6, "3"}, {7, "1.5"}}, 0.01f, 0.8f), 20000,
       FitOnPaper(DefaultRecipe(), 297, 210, 15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recipe recipe = c.recipe;
    // Set before the page is made and the figure drawn, so that the replay below starts from the
    // very recipe PlotFigure() was given.
    recipe.centreX = AutoCentre(recipe.pictureWidth);
    const Page page = c.page.value_or(PictureAsPage(recipe, 96));
    Settings settings;
    const Plotted plotted = PlotFigure(recipe, c.passes, settings, page);
    const std::vector<Path> paths = PathsOf(plotted.svg);
    // Each stroke must be one path; if the counts differ, the distances below would tell nothing.
    ASSERT_EQ(paths.size(), plotted.strokes);
    const SegmentIndex index(paths);

    DrawingParams params;
    RenderState state;
    PassInputs inputs;
    Random random;
    StartFromRecipe(recipe, params, state, inputs, random);
    PassTables tables;
    // Half the pen's width of ink, the tolerance, and a little for rounding in the file. A 0.3 mm
    // pen with a tolerance of 0.05 gives 0.15 + 0.05 + 0.001 = 0.201 mm.
    const double reach = settings.penWidth / 2 + settings.tolerance + 1e-3;  // written to 1 µm
    std::uint64_t plotted_points = 0;
    double farthest = 0;
    for (std::uint64_t pass = 0; pass < c.passes; ++pass) {
      const PlottedPoint q = RenderPass(tables, params, state, inputs, random);
      // Asked as "not inside", so that a NaN coordinate, for which every comparison is false, is
      // skipped too. The pass has already run by then, so the ones after it go on from the right
      // state.
      if (!(q.x >= 0 && q.y >= 0 && q.x < recipe.pictureWidth && q.y < recipe.pictureHeight)) {
        continue;
      }
      ++plotted_points;
      // From pixels to the page's millimetres. At 96 dpi a pixel is 25.4 / 96, about 0.265 mm.
      const Vertex p{page.offsetX + q.x * page.mmPerPixel, page.offsetY + q.y * page.mmPerPixel};
      farthest = std::max(farthest, index.Distance(p));
    }
    // Without this, a figure lying wholly outside the picture would leave farthest at 0 and pass.
    EXPECT_GT(plotted_points, c.passes / 2);
    EXPECT_LE(farthest, reach);
    // The page is the picture, or within the margins.
    for (const Path& path : paths) {
      for (const Vertex& v : path.points) {
        ASSERT_GE(v.x, 0);
        ASSERT_LE(v.x, page.width);
      }
    }
  }
}

// What plotting tools read: sizes in millimetres with a viewBox of the same
// numbers, one top-level group per pen marked as a layer and labelled with
// its number and colour, light to dark, strokes without fills or
// transforms.
TEST(PlotFigure, LayersAndUnitsAreWhatPlottingToolsRead) {
  const Recipe recipe = DefaultRecipe();
  for (const int pens : {1, 3, 6}) {
    SCOPED_TRACE(pens);
    Settings settings;
    settings.pens = pens;
    // FitOnPaper() returns an optional, read here without a check: the margins leave 380 by 257 mm
    // for the picture.
    const Plotted plotted = PlotFigure(recipe, 36000, settings, *FitOnPaper(recipe, 420, 297, 20));
    const std::string& svg = plotted.svg;
    EXPECT_NE(svg.find(" width=\"420mm\" height=\"297mm\" viewBox=\"0 0 420 297\""),
              std::string::npos);
    EXPECT_EQ(svg.find("transform"), std::string::npos);
    EXPECT_EQ(svg.find("<circle"), std::string::npos);
    std::vector<double> lumas;
    std::size_t layers = 0;
    std::size_t depth = 0;
    // Visits each tag in the order of the file. Only group tags change depth, so it is 0 outside
    // the layers and 1 inside one.
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
      if (svg.compare(at, 3, "<g ") == 0) {
        EXPECT_EQ(depth, 0u) << "a group inside a group";
        ++depth;
        ++layers;
        const std::size_t end = svg.find('>', at);
        const std::string tag = svg.substr(at, end - at);
        EXPECT_NE(tag.find("inkscape:groupmode=\"layer\""), std::string::npos);
        // The number in the label must equal the running count, so layers that are numbered out of
        // order fail here.
        const std::string label = "inkscape:label=\"" + std::to_string(layers) + " #";
        const std::size_t labelAt = tag.find(label);
        ASSERT_NE(labelAt, std::string::npos) << tag;
        const std::string hex = tag.substr(labelAt + label.size(), 6);
        EXPECT_NE(tag.find("stroke:#" + hex), std::string::npos);
        EXPECT_NE(tag.find("fill:none"), std::string::npos);
        EXPECT_NE(tag.find("stroke-width:0.3"), std::string::npos);
        // Written as RRGGBB, so red is in the high byte.
        const unsigned rgb = std::stoul(hex, nullptr, 16);
        // Luma with the Rec. 709 weights: white gives 255, and pure red 0.2126 * 255, about 54.
        lumas.push_back(0.2126 * (rgb >> 16) + 0.7152 * ((rgb >> 8) & 0xFF) +
                        0.0722 * (rgb & 0xFF));
      } else if (svg.compare(at, 4, "</g>") == 0) {
        --depth;
      } else if (svg.compare(at, 5, "<path") == 0) {
        EXPECT_EQ(depth, 1u) << "a path outside a layer";
      }
    }
    EXPECT_EQ(layers, static_cast<std::size_t>(pens));
    // With greater as the order, sorted means that no layer is lighter than the one before it;
    // equal neighbours pass.
    EXPECT_TRUE(std::is_sorted(lumas.begin(), lumas.end(), std::greater<>()));
  }
}

TEST(PlotFigure, CarriesItsRecipeAndSettingsAndIsTheSameEveryTime) {
  Recipe recipe = DefaultRecipe();
  // These characters have a meaning in XML, so the text comes back unchanged only if it is escaped
  // on writing and unescaped on reading.
  recipe.boxes[3] = "a & b < c > d \"e\"";
  recipe.seed = 7;
  Settings settings;
  settings.joinDistance = 0.7;
  settings.pens = 2;
  settings.tolerance = 0.01;
  settings.maxOverlap = 9;
  const Page page = *FitOnPaper(recipe, 200, 100, 0.5);
  const Plotted plotted = PlotFigure(recipe, 5000, settings, page);
  EXPECT_EQ(PlotFigure(recipe, 5000, settings, page).svg, plotted.svg);
  ASSERT_TRUE(LooksLikeSvg(plotted.svg));
  const std::optional<std::string> text = SvgRecipe(plotted.svg);
  ASSERT_TRUE(text);
  // Compared with the recipe PlotFigure() reports as drawn, not with the one handed in: the text
  // also carries the number of passes and the state at saving, checked below.
  EXPECT_EQ(*text, WriteRecipe(plotted.drawn));
  const RecipeParseResult read = ReadRecipe(*text);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->boxes[3], recipe.boxes[3]);
  EXPECT_EQ(read->passes, 5000u);
  ASSERT_TRUE(read->atSave);
  const std::optional<std::string> settingsText = SvgSettings(plotted.svg);
  ASSERT_TRUE(settingsText);
  const auto back = ReadSettings(*settingsText);
  ASSERT_TRUE(back);
  // An exact comparison of doubles: the settings must be written with enough digits to read back
  // as the same value.
  EXPECT_EQ(back->first.joinDistance, 0.7);
  EXPECT_EQ(back->first.pens, 2);
  EXPECT_EQ(back->first.maxOverlap, 9);
  EXPECT_EQ(back->second.mmPerPixel, page.mmPerPixel);
  EXPECT_EQ(back->second.offsetY, page.offsetY);
  // The file drawn again from what it carries is the same file.
  EXPECT_EQ(PlotFigure(*read, read->passes, back->first, back->second).svg, plotted.svg);

  // Refused in turn: no settings at all, one setting without the others, a value that is no
  // number, and an unknown name.
  for (const char* bad : {"", "Pens 2\n", "JoinDistance x\n", "Nonsense 1\n"}) {
    EXPECT_FALSE(ReadSettings(bad)) << bad;
  }

  // Settings read from a file may hold any length: each is still written
  // as a number, digits and a point only.
  Page huge = page;
  // In plain digits 1e300 is a 1 followed by 300 more digits, hence the 301 below; an exponent
  // would bring in a letter and fail the digit check.
  huge.width = 1e300;
  huge.mmPerPixel = 1e300;
  const std::string svg = PlotFigure(recipe, 50, settings, huge).svg;
  const std::size_t width = svg.find("width=\"");
  ASSERT_NE(width, std::string::npos);
  const std::size_t end = svg.find("mm\"", width);
  ASSERT_NE(end, std::string::npos);
  // The 7 skips the attribute's name, the equals sign and the opening quote.
  const std::string digits = svg.substr(width + 7, end - width - 7);
  EXPECT_EQ(digits.size(), 301u);
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits.substr(0, 80);
  // The length is given because "\0" as a C string is empty, and a search for no characters would
  // never find one.
  EXPECT_EQ(svg.find_first_of(std::string("\0", 1)), std::string::npos);
  std::string tampered = *settingsText;
  // The other lines stay as PlotFigure() wrote them, so it is the pen count alone that makes
  // ReadSettings() refuse the text.
  tampered.replace(tampered.find("Pens 2"), 6, "Pens 99");
  EXPECT_FALSE(ReadSettings(tampered));
  EXPECT_FALSE(SvgRecipe("<svg></svg>"));
  EXPECT_FALSE(LooksLikeSvg("\x89PNG"));
}

}  // namespace
}  // namespace kresmar::plot
