// The renderer's picture on one thread and on several, with and without
// the shortcut for figures that repeat, against the plain reference pass
// plotted point by point.
#include "render/render_figure.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "engine/formulas.h"
#include "engine/random.h"
#include "engine/recipe.h"
#include "support/reference_pass.h"

namespace kresmar {
namespace {

namespace ref = test::reference;

// The recipe's picture drawn pass by pass with the reference pass, each
// point written over what is there when it lands on the picture.
QImage ReferencePicture(const Recipe& recipe, std::uint64_t passes) {
  const int width = static_cast<int>(std::nearbyint(recipe.pictureWidth));
  const int height = static_cast<int>(std::nearbyint(recipe.pictureHeight));
  QImage image(width, height, QImage::Format_RGB32);
  const auto rgb = [](std::int32_t colour) {
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  };
  image.fill(rgb(recipe.background));
  DrawingParams params;
  RenderState state;
  PassInputs unused;
  StartFromRecipe(recipe, params, state, unused);
  ref::Boxes boxes;
  for (int i = 0; i < 8; ++i) boxes.combo[i] = recipe.boxes[static_cast<std::size_t>(i)];
  boxes.customColours = recipe.customColours;
  boxes.canvasWidth = recipe.pictureWidth;
  boxes.canvasHeight = recipe.pictureHeight;
  Random random(recipe.seed);
  random.Skip(recipe.startDraws);
  for (std::uint64_t pass = 0; pass < passes; ++pass) {
    const PlottedPoint point = ref::Pass(params, state, boxes, random);
    if (point.x >= 0 && point.x < width && point.y >= 0 && point.y < height) {
      image.setPixel(static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)),
                     rgb(point.colour));
    }
  }
  return image;
}

// Pixels not in the background colour.
int Painted(const QImage& image, std::int32_t background) {
  const QRgb empty = qRgb(background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF);
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) painted += image.pixel(x, y) != empty;
  }
  return painted;
}

struct Drawn {
  QImage image;
  Recipe recipe;
};

Drawn Draw(const Recipe& recipe, std::uint64_t passes, unsigned threads, bool shortcut = true) {
  Drawn drawn{BlankPicture(recipe), {}};
  RenderSettings settings;
  settings.threads = threads;
  settings.repeatShortcut = shortcut;
  drawn.recipe = RenderFigure(recipe, passes, drawn.image, {}, settings);
  return drawn;
}

std::string SchemeText(int entry) {
  return std::string(ListTexts(Catalogue::ColourScheme)[static_cast<std::size_t>(entry - 1)]);
}
std::string ChannelText(int entry) {
  return std::string(ListTexts(Catalogue::Channel)[static_cast<std::size_t>(entry - 1)]);
}

struct Figure {
  const char* name;
  Recipe recipe;
  std::uint64_t passes;
  // Passes checked against the reference (its pass is slow): all of them,
  // or the first ones in a render of their own.
  std::uint64_t referencePasses;
};

std::vector<Figure> Figures() {
  std::vector<Figure> figures;
  const Recipe defaults = [] {
    Recipe recipe = DefaultRecipe();
    recipe.seed = 1;
    return recipe;
  }();
  // Enough passes for four workers, and never a whole number of chunks.
  constexpr std::uint64_t kPasses = 1'100'003;

  figures.push_back({"defaults", defaults, kPasses, kPasses});

  Recipe scatter = defaults;
  scatter.boxes[2] = SchemeText(4);
  scatter.boxes[6] = "12.5";
  scatter.boxes[7] = "-7";
  scatter.seed = 987654321;
  figures.push_back({"scatter and scheme 4", scatter, kPasses, 200'000});

  Recipe typed = defaults;
  typed.boxes[0] = "typed, no formula";  // ValueX keeps its start value
  typed.boxes[2] = "no scheme";          // PointColor keeps its start value
  typed.boxes[7] = "3";
  typed.startValueX = 1.25f;
  typed.startPointColor = 0x3399CC;
  figures.push_back({"typed values", typed, kPasses, 200'000});

  Recipe custom = defaults;
  custom.customColours = true;
  custom.boxes[2] = SchemeText(4);  // not used with custom colours
  custom.boxes[3] = ChannelText(4);
  custom.boxes[4] = "200";
  custom.boxes[5] = "no channel";  // Blue keeps its start value
  custom.startBlue = 77;
  custom.boxes[6] = "5";
  figures.push_back({"custom colours", custom, kPasses, 200'000});

  // A recipe whose drawing began after an ERASE: counters off their grid,
  // values and colours from the passes before, numbers already drawn.
  Recipe erased = scatter;
  erased.startC1 = 12.3456789f;
  erased.startC2 = 200.5004f;
  erased.startValueX = -0.5f;
  erased.startValueY = 0.75f;
  erased.startPointColor = 123456;
  erased.startDraws = 4'000'001;
  figures.push_back({"after an erase", erased, kPasses, 200'000});

  // The same without scatter: a figure that repeats, with a tail of
  // 34765 passes before C1 comes to 0.
  Recipe erasedRepeating = erased;
  erasedRepeating.boxes[2] = SchemeText(3);
  erasedRepeating.boxes[6] = erasedRepeating.boxes[7] = "0";
  figures.push_back({"after an erase, repeating", erasedRepeating, 1'500'007, 1'500'007});

  // A picture larger than the processor's caches, the scatter all over it.
  Recipe large = scatter;
  large.pictureWidth = large.pictureHeight = 4096;
  large.centreX = large.centreY = 2048;
  large.zoomX = large.zoomY = 500;
  large.boxes[6] = large.boxes[7] = "2000";
  figures.push_back({"larger than the caches", large, kPasses, 100'000});
  return figures;
}

TEST(RenderFigure, EveryThreadCountDrawsTheReferencePicture) {
  for (const Figure& figure : Figures()) {
    SCOPED_TRACE(figure.name);
    const Drawn one = Draw(figure.recipe, figure.passes, 1);
    ASSERT_FALSE(one.image.isNull());
    EXPECT_GT(Painted(one.image, figure.recipe.background), 100);
    // The threads share one set of pass tables; more threads than the
    // passes pay for draw with fewer.
    for (const unsigned threads : {2u, 4u, 15u}) {
      const Drawn many = Draw(figure.recipe, figure.passes, threads);
      EXPECT_TRUE(many.image == one.image) << threads << " threads";
      EXPECT_EQ(many.recipe, one.recipe) << threads << " threads";
    }
    // The passes themselves, where the figure repeats.
    const Drawn every = Draw(figure.recipe, figure.passes, 4, false);
    EXPECT_TRUE(every.image == one.image) << "every pass drawn";
    EXPECT_EQ(every.recipe, one.recipe) << "every pass drawn";

    if (figure.referencePasses == figure.passes) {
      EXPECT_TRUE(one.image == ReferencePicture(figure.recipe, figure.passes)) << "reference";
    } else {
      const Drawn part = Draw(figure.recipe, figure.referencePasses, 4);
      EXPECT_TRUE(part.image == ReferencePicture(figure.recipe, figure.referencePasses))
          << "reference";
    }
  }
}

// With more than 16 bands a block's runs have fewer places than it has
// passes: a figure whose points all land in one row fills its band's run
// in every block, which is then sorted by counting, and one spread over
// the picture does not; both draw what one thread draws.
TEST(RenderFigure, ManyBandsDrawWhatOneThreadDraws) {
  Recipe line = Figures()[0].recipe;
  line.boxes[1] = "typed, no formula";  // ValueY keeps its start value
  line.startValueY = 0.25f;
  line.boxes[2] = SchemeText(4);
  const Recipe spread = Figures()[0].recipe;
  // Enough passes for 19 workers at a quarter million each.
  constexpr std::uint64_t kPasses = 19 * 262'144 + 4'321;
  const struct {
    const char* name;
    const Recipe& recipe;
    bool oneRow;
  } cases[] = {{"one row", line, true}, {"spread", spread, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn one = Draw(c.recipe, kPasses, 1, false);
    const Drawn many = Draw(c.recipe, kPasses, 19, false);
    EXPECT_TRUE(many.image == one.image);
    EXPECT_EQ(many.recipe, one.recipe);
    int rows = 0;
    for (int y = 0; y < one.image.height(); ++y) {
      rows += Painted(one.image.copy(0, y, one.image.width(), 1), c.recipe.background) > 0;
    }
    if (c.oneRow) {
      EXPECT_EQ(rows, 1);
    } else {
      EXPECT_GT(rows, 100);
    }
  }
}

// The picture at 16 bits a channel is Qt's own conversion, bit for bit:
// every 8-bit value of each channel beside the others, and a picture large
// enough to be widened in bands on several threads.
TEST(RenderFigure, TheDeepPictureIsQtsConversionOfIt) {
  QImage values(256, 3, QImage::Format_RGB32);
  for (int v = 0; v < 256; ++v) {
    values.setPixel(v, 0, qRgb(v, 255 - v, v / 2));
    values.setPixel(v, 1, qRgb(v / 3, v, 255 - v));
    values.setPixel(v, 2, qRgb(255 - v, (v * 7) % 256, v));
  }
  QImage large(2048, 1536, QImage::Format_RGB32);
  Random random(5);
  for (int y = 0; y < large.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(large.scanLine(y));
    for (int x = 0; x < large.width(); ++x) {
      line[x] = 0xFF000000u | static_cast<QRgb>(random.Next() * 0x1000000);
    }
  }
  for (const auto& [picture, threads] : {std::pair{values, 1u}, std::pair{large, 4u}}) {
    SCOPED_TRACE(testing::Message() << picture.width() << " × " << picture.height());
    const QImage deep = DeepPicture(picture, threads);
    EXPECT_EQ(deep.format(), QImage::Format_RGBX64);
    const QImage qt = picture.convertToFormat(QImage::Format_RGBX64);
    ASSERT_EQ(deep.size(), qt.size());
    for (int y = 0; y < qt.height(); ++y) {
      ASSERT_EQ(std::memcmp(deep.constScanLine(y), qt.constScanLine(y),
                            static_cast<std::size_t>(qt.width()) * 8),
                0)
          << y;
    }
  }
}

}  // namespace
}  // namespace kresmar
