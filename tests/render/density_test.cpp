// The density render: where its counts go, how they become tones, that the
// counted cycle of a repeating figure equals drawing it out, and that its
// picture keeps the plain render's geometry and looks the same at any size.
#include <gtest/gtest.h>

#include <QImage>
#include <QRgba64>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "canvas/pixel_rules.h"
#include "engine/formulas.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/recipe.h"
#include "engine/render_pass.h"
#include "platform/machine.h"
#include "render/density.h"
#include "render/memory_limit.h"
#include "render/recipe_scale.h"
#include "render/render_figure.h"

namespace kresmar {
namespace {

Recipe SizedRecipe(float width, float height) {
  Recipe recipe = DefaultRecipe();
  recipe.pictureWidth = width;
  recipe.pictureHeight = height;
  recipe.centreX = AutoCentre(width);
  recipe.centreY = AutoCentre(height);
  recipe.seed = 1;
  return recipe;
}

// The points of the passes, worked out one by one, as the plain render
// draws them.
std::vector<PlottedPoint> PointsOf(const Recipe& recipe, std::uint64_t passes) {
  DrawingParams params;
  RenderState state;
  PassInputs inputs;
  StartFromRecipe(recipe, params, state, inputs);
  Random random(recipe.seed);
  random.Skip(recipe.startDraws);
  PassTables tables;
  std::vector<PlottedPoint> points;
  for (std::uint64_t i = 0; i < passes; ++i) {
    points.push_back(RenderPass(tables, params, state, inputs, random));
  }
  return points;
}

std::unique_ptr<DensityBuffer> BufferFor(const Recipe& recipe, int supersample) {
  return DensityBuffer::Create(static_cast<int>(recipe.pictureWidth),
                               static_cast<int>(recipe.pictureHeight), supersample);
}

quint16 Red16(const QImage& image, int x, int y) {
  return reinterpret_cast<const QRgba64*>(image.constScanLine(y))[x].red();
}

TEST(DensityBuffer, EachPointCountsInTheCellItsPositionFallsIn) {
  // Picture of 3 x 2 pixels; (pixel x, pixel y, cell x, cell y) per point.
  struct Case {
    float x, y;
    int supersample;
    int cellX, cellY;  // -1: off the picture
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {0, 0, 1, 0, 0},          {2.999f, 1.999f, 1, 2, 1}, {0.49f, 0.51f, 2, 0, 1},
      {1.0f, 0.0f, 2, 2, 0},    {1.5f, 1.5f, 2, 3, 3},     {0.3333333f, 0, 3, 0, 0},
      {0.6666667f, 0, 3, 2, 0}, {2.75f, 1.25f, 4, 11, 5},  {-0.0f, 0, 4, 0, 0},
      {-0.0001f, 0, 2, -1, -1}, {3.0f, 0, 2, -1, -1},      {0, 2.0f, 1, -1, -1},
      {nan, 0, 2, -1, -1},      {1e30f, 1e30f, 4, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") K=" << c.supersample);
    const auto buffer = DensityBuffer::Create(3, 2, c.supersample);
    ASSERT_NE(buffer, nullptr);
    const PlottedPoint point{c.x, c.y, 0x030201};
    buffer->Add(&point, 1);
    std::uint64_t total = 0;
    for (int y = 0; y < 2 * c.supersample; ++y) {
      for (int x = 0; x < 3 * c.supersample; ++x) {
        const auto count = buffer->CellCount(x, y);
        total += count;
        if (count != 0) {
          EXPECT_EQ(x, c.cellX);
          EXPECT_EQ(y, c.cellY);
        }
      }
    }
    EXPECT_EQ(total, c.cellX < 0 ? 0u : 1u);
    if (c.cellX >= 0) {
      const int px = c.cellX / c.supersample;
      const int py = c.cellY / c.supersample;
      EXPECT_EQ(buffer->PixelHits(px, py), 1u);
      // Red is the lowest byte of a colour number.
      EXPECT_EQ(buffer->ColourSum(px, py, 0), 1u);
      EXPECT_EQ(buffer->ColourSum(px, py, 1), 2u);
      EXPECT_EQ(buffer->ColourSum(px, py, 2), 3u);
    }
  }
}

TEST(DensityBuffer, CountsStopAtTheirLargestValueInAnyOrder) {
  const auto buffer = DensityBuffer::Create(1, 1, 1);
  const PlottedPoint white{0.5f, 0.5f, 0xFFFFFF};
  const std::uint64_t countMax = std::numeric_limits<DensityBuffer::Count>::max();
  buffer->Add(&white, 1, countMax - 1);
  buffer->Add(&white, 1);
  EXPECT_EQ(buffer->CellCount(0, 0), countMax);
  buffer->Add(&white, 1);
  buffer->Add(&white, 1, 1000);
  EXPECT_EQ(buffer->CellCount(0, 0), countMax);
  EXPECT_EQ(buffer->ColourSum(0, 0, 0), 255 * (countMax + 1001));
  // The sums stop too, whether the points come one at a time or many at once.
  const std::uint64_t sumMax = std::numeric_limits<DensityBuffer::Sum>::max();
  buffer->Add(&white, 1, sumMax / 255);
  EXPECT_EQ(buffer->ColourSum(0, 0, 1), sumMax);
  buffer->Add(&white, 1);
  EXPECT_EQ(buffer->ColourSum(0, 0, 2), sumMax);
  buffer->Clear();
  EXPECT_EQ(buffer->CellCount(0, 0), 0u);
  EXPECT_EQ(buffer->ColourSum(0, 0, 0), 0u);
}

// A figure small enough to count by hand: X = cos C1 around 1 with zoom 1,
// C1 stepping by 90 (radians), Y a text that selects no formula, so every
// point is on the one row. cos 90 = -0.448 and cos 180 = -0.598 fall in
// pixel 0, cos 270 = 0.984 in pixel 1, cos 0 = 1 in pixel 2; ten passes
// visit C1 = 90, 180, 270, 0, 90, 180, 270, 0, 90, 180.
Recipe HandCountedRecipe() {
  Recipe recipe = SizedRecipe(3, 1);
  recipe.boxes[0] = "2 - Cos(C1)";
  recipe.boxes[1] = "-";
  recipe.boxes[2] = "1 - RGB(255,255,255) bílá";
  recipe.zoomX = 1;
  recipe.zoomY = 1;
  recipe.manualCentre = true;
  recipe.centreX = 1;
  recipe.centreY = 0.5f;
  recipe.increment1 = 90;
  return recipe;
}

TEST(DensityRender, HandCountedFigureGivesEachPixelItsCount) {
  const Recipe recipe = HandCountedRecipe();
  const auto buffer = BufferFor(recipe, 1);
  const DensityDrawn drawn = DrawDensity(recipe, 10, *buffer);
  EXPECT_EQ(buffer->PixelHits(0, 0), 6u);
  EXPECT_EQ(buffer->PixelHits(1, 0), 2u);
  EXPECT_EQ(buffer->PixelHits(2, 0), 2u);
  EXPECT_EQ(drawn.recipe.passes, 10u);
  EXPECT_EQ(drawn.recipe.c1, 180.0f);

  DensityLook linear;
  linear.curve = ToneCurve::Linear;
  linear.gamma = 1;
  linear.brightness = 1;
  const QImage picture = buffer->Picture(0, linear);
  ASSERT_EQ(picture.format(), QImage::Format_RGBX64);
  // White points over black: 6/6, 2/6 and 2/6 of full white.
  EXPECT_EQ(Red16(picture, 0, 0), 65535);
  EXPECT_EQ(Red16(picture, 1, 0), 21845);
  EXPECT_EQ(Red16(picture, 2, 0), 21845);
  // Half the brightness halves every tone; a background shows under them.
  linear.brightness = 0.5f;
  const QImage dim = buffer->Picture(100 + 256 * 200, linear);
  const auto* line = reinterpret_cast<const QRgba64*>(dim.constScanLine(0));
  EXPECT_EQ(line[0].red(), std::lround((100 + (255 - 100) * 0.5) * 257));
  EXPECT_EQ(line[0].green(), std::lround((200 + (255 - 200) * 0.5) * 257));
  EXPECT_EQ(line[0].blue(), std::lround((0 + 255 * 0.5) * 257));
  EXPECT_EQ(line[2].red(), std::lround((100 + (255 - 100) / 6.0) * 257));
}

TEST(DensityRender, APixelTakesTheMeanColourOfItsPoints) {
  const auto buffer = DensityBuffer::Create(2, 1, 2);
  const std::vector<PlottedPoint> points = {
      {0.1f, 0.1f, 200}, {0.9f, 0.9f, 90 << 16}, {0.2f, 0.2f, 100 + (30 << 8)}};
  buffer->Add(points.data(), points.size());
  DensityLook linear;
  linear.curve = ToneCurve::Linear;
  linear.gamma = 1;
  linear.brightness = 1;
  const QImage picture = buffer->Picture(0, linear);
  // Cells: two points in one, one in another, two of the four empty: the
  // pixel's tone is (2/2 + 1/2 + 0 + 0) / 4 of its mean colour (100, 10, 30).
  const QRgba64 pixel = reinterpret_cast<const QRgba64*>(picture.constScanLine(0))[0];
  EXPECT_EQ(pixel.red(), std::lround(100 * 0.375 * 257));
  EXPECT_EQ(pixel.green(), std::lround(10 * 0.375 * 257));
  EXPECT_EQ(pixel.blue(), std::lround(30 * 0.375 * 257));
  const QRgba64 empty = reinterpret_cast<const QRgba64*>(picture.constScanLine(0))[1];
  EXPECT_EQ(empty.red() | empty.green() | empty.blue(), 0);
}

// The figures the counts are checked on: the default one, one with scatter
// and custom colours, and one with colour scheme 4.
std::vector<Recipe> CheckedFigures() {
  std::vector<Recipe> figures;
  figures.push_back(SizedRecipe(64, 48));
  Recipe scattered = SizedRecipe(50, 40);
  scattered.boxes[6] = "3";
  scattered.boxes[7] = "1.5";
  scattered.customColours = true;
  scattered.boxes[3] = "4 - Abs(Sin(X))*255";
  scattered.boxes[5] = "90";
  figures.push_back(scattered);
  Recipe random = SizedRecipe(40, 40);
  random.boxes[2] = "4 - Int(Abs((Sin(Rnd(1))*(255^3))))";
  random.seed = 77;
  random.startDraws = 5;
  figures.push_back(random);
  return figures;
}

TEST(DensityRender, HitCountsAreThePlainRendersPointsPerPixel) {
  for (const Recipe& recipe : CheckedFigures()) {
    for (const int k : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message()
                   << recipe.pictureWidth << " x " << recipe.pictureHeight << ", K=" << k);
      constexpr std::uint64_t kPasses = 20000;
      const auto buffer = BufferFor(recipe, k);
      const DensityDrawn drawn = DrawDensity(recipe, kPasses, *buffer);
      std::map<std::pair<int, int>, std::uint64_t> hits;
      std::map<std::pair<int, int>, std::array<std::uint64_t, 3>> sums;
      for (const PlottedPoint& point : PointsOf(recipe, kPasses)) {
        if (!CanvasPointInside(point.x, point.y, recipe.pictureWidth, recipe.pictureHeight)) {
          continue;
        }
        const std::pair<int, int> pixel{static_cast<int>(std::floor(point.x)),
                                        static_cast<int>(std::floor(point.y))};
        ++hits[pixel];
        for (int c = 0; c < 3; ++c) sums[pixel][c] += (point.colour >> (8 * c)) & 0xFF;
      }
      for (int y = 0; y < static_cast<int>(recipe.pictureHeight); ++y) {
        for (int x = 0; x < static_cast<int>(recipe.pictureWidth); ++x) {
          const auto found = hits.find({x, y});
          ASSERT_EQ(buffer->PixelHits(x, y), found == hits.end() ? 0 : found->second)
              << "pixel " << x << ", " << y;
          for (int c = 0; c < 3; ++c) {
            const std::uint64_t sum = found == hits.end() ? 0 : sums[std::make_pair(x, y)][c];
            ASSERT_EQ(buffer->ColourSum(x, y, c), sum);
          }
        }
      }
      // The recipe of the result is the plain render's.
      QImage plain = BlankPicture(recipe);
      EXPECT_EQ(drawn.recipe, RenderFigure(recipe, kPasses, plain));
    }
  }
}

// Draws every pass one by one into a buffer, with no shortcut.
void DrawOut(const Recipe& recipe, std::uint64_t passes, DensityBuffer& buffer) {
  const std::vector<PlottedPoint> points = PointsOf(recipe, passes);
  buffer.Add(points.data(), points.size());
}

TEST(DensityRender, ARepeatingFigureCountedRoundItsCycleEqualsDrawingItOut) {
  Recipe tailed = SizedRecipe(64, 48);
  tailed.startC1 = 0.0004f;  // off the counters' grid: one pass of tail
  tailed.startC2 = 100.0f;
  tailed.startValueX = 3;
  Recipe custom = SizedRecipe(48, 48);
  custom.customColours = true;
  custom.boxes[4] = "5 - Abs(Sin(Y))*255";
  custom.increment1 = 0.3f;  // the counters together: a cycle of 3600
  Recipe noFormula = SizedRecipe(30, 30);
  noFormula.boxes[0] = "nothing";  // X stays at its start value
  noFormula.startValueX = -0.04f;
  struct Case {
    Recipe recipe;
    std::uint64_t passes;
  };
  const std::vector<Case> cases = {
      {SizedRecipe(64, 48), 36000 * 5 + 1234},
      {SizedRecipe(64, 48), 36000 * 2 + 1},
      {tailed, 36000 * 3 + 7},
      {custom, 3600 * 50 + 999},
      {noFormula, 36000 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.passes << " passes");
    const auto counted = BufferFor(c.recipe, 2);
    const DensityDrawn drawn = DrawDensity(c.recipe, c.passes, *counted);
    EXPECT_TRUE(drawn.repeated);
    EXPECT_LT(drawn.passesWorked, c.passes);
    const auto drawnOut = BufferFor(c.recipe, 2);
    DrawOut(c.recipe, c.passes, *drawnOut);
    for (int y = 0; y < 2 * static_cast<int>(c.recipe.pictureHeight); ++y) {
      for (int x = 0; x < 2 * static_cast<int>(c.recipe.pictureWidth); ++x) {
        ASSERT_EQ(counted->CellCount(x, y), drawnOut->CellCount(x, y)) << x << ", " << y;
        for (int ch = 0; ch < 3; ++ch) {
          ASSERT_EQ(counted->ColourSum(x / 2, y / 2, ch), drawnOut->ColourSum(x / 2, y / 2, ch));
        }
      }
    }
    QImage plain = BlankPicture(c.recipe);
    EXPECT_EQ(drawn.recipe, RenderFigure(c.recipe, c.passes, plain));
  }
  // Random points never repeat; nor does a figure shorter than its cycle.
  for (const Recipe& recipe : {CheckedFigures()[1], CheckedFigures()[2]}) {
    const auto buffer = BufferFor(recipe, 1);
    EXPECT_FALSE(DrawDensity(recipe, 36000 * 3, *buffer).repeated);
  }
  const auto buffer = BufferFor(SizedRecipe(64, 48), 1);
  EXPECT_FALSE(DrawDensity(SizedRecipe(64, 48), 36000 - 5, *buffer).repeated);
}

// Where two buffers of one size differ first: a cell's count or a pixel's
// colour sum; empty when they hold the same.
std::string FirstDifference(const DensityBuffer& a, const DensityBuffer& b) {
  const int k = a.Supersample();
  for (int y = 0; y < a.Height() * k; ++y) {
    for (int x = 0; x < a.Width() * k; ++x) {
      if (a.CellCount(x, y) != b.CellCount(x, y)) {
        return "cell " + std::to_string(x) + ", " + std::to_string(y) + ": " +
               std::to_string(a.CellCount(x, y)) + " against " + std::to_string(b.CellCount(x, y));
      }
    }
  }
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      for (int c = 0; c < 3; ++c) {
        if (a.ColourSum(x, y, c) != b.ColourSum(x, y, c))
          return "sum " + std::to_string(c) + " of " + std::to_string(x) + ", " + std::to_string(y);
      }
    }
  }
  return {};
}

TEST(DensityRender, AnyNumberOfThreadsGivesTheSameCounts) {
  const auto text = [](Catalogue list, int entry) {
    return std::string(ListTexts(list)[static_cast<std::size_t>(entry - 1)]);
  };
  Recipe scatter = SizedRecipe(200, 150);
  scatter.boxes[2] = text(Catalogue::ColourScheme, 4);
  scatter.boxes[6] = "12.5";
  scatter.boxes[7] = "-7";
  scatter.seed = 987654321;
  // Points all over the picture and beyond it, every row band hit.
  Recipe cloud = SizedRecipe(160, 120);
  cloud.boxes[2] = text(Catalogue::ColourScheme, 4);
  cloud.boxes[6] = cloud.boxes[7] = "150";
  // A figure that repeats after a long joint cycle of its counters (515
  // and 11613 passes, coprime), which the threads count round.
  Recipe repeating = SizedRecipe(120, 90);
  repeating.customColours = true;
  repeating.boxes[3] = text(Catalogue::Channel, 4);
  repeating.boxes[4] = text(Catalogue::Channel, 7);
  repeating.boxes[5] = text(Catalogue::Channel, 2);
  repeating.increment1 = 0.7f;
  repeating.increment2 = 0.031f;
  struct Case {
    const char* name;
    Recipe recipe;
    std::uint64_t passes;  // enough for 16 workers at a quarter million each
    int supersample;
    bool repeats;
  };
  constexpr std::uint64_t kPasses = 4'200'017;
  const Case cases[] = {
      {"scatter, custom colours", CheckedFigures()[1], 3'004'321, 2, false},
      {"scatter, scheme 4", scatter, kPasses, 1, false},
      {"scatter, scheme 4", scatter, kPasses, 2, false},
      {"scatter, scheme 4", scatter, kPasses, 3, false},
      {"scatter, scheme 4", scatter, kPasses, 4, false},
      {"cloud over the picture", cloud, kPasses, 1, false},
      {"cloud over the picture", cloud, kPasses, 4, false},
      {"repeating", repeating, 2 * 5'980'695 + 12'345, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", K=" << c.supersample);
    const auto one = BufferFor(c.recipe, c.supersample);
    const DensityDrawn alone = DrawDensity(c.recipe, c.passes, *one, {}, 1);
    EXPECT_EQ(alone.repeated, c.repeats);
    // More threads than this machine has cores among them.
    for (const unsigned threads : {2u, 7u, 15u, UsableCores() + 5}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      const auto shared = BufferFor(c.recipe, c.supersample);
      std::uint64_t lastProgress = 0;
      const DensityDrawn drawn = DrawDensity(
          c.recipe, c.passes, *shared, [&](std::uint64_t done) { lastProgress = done; }, threads);
      EXPECT_EQ(lastProgress, c.passes);
      EXPECT_EQ(drawn.recipe, alone.recipe);
      EXPECT_EQ(drawn.repeated, c.repeats);
      EXPECT_EQ(drawn.passesWorked, alone.passesWorked);
      ASSERT_EQ(FirstDifference(*shared, *one), "");
      // The tones, worked out in bands, too; more bands than rows included.
      EXPECT_TRUE(shared->Picture(0x102030, {}, threads + 150) == one->Picture(0x102030, {}, 1));
    }
  }
}

TEST(DensityRender, PassesOfAThousandCyclesTakeTheTimeOfOne) {
  // 10^12 passes of the default figure: only its first cycle is worked out.
  const Recipe recipe = SizedRecipe(64, 48);
  const auto buffer = BufferFor(recipe, 2);
  const std::uint64_t passes = 1'000'000'000'000ULL;
  const DensityDrawn drawn = DrawDensity(recipe, passes, *buffer);
  EXPECT_TRUE(drawn.repeated);
  EXPECT_LE(drawn.passesWorked, 36001u);
  const auto once = BufferFor(recipe, 2);
  DrawOut(recipe, 36000, *once);
  // 10^12 = 27777777 cycles of 36000 and 28000 passes more.
  std::uint64_t total = 0;
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 128; ++x) {
      const std::uint64_t cell = buffer->CellCount(x, y);
      total += cell;
      ASSERT_GE(cell, once->CellCount(x, y) * 27777777ULL);
      ASSERT_LE(cell, once->CellCount(x, y) * 27777778ULL);
    }
  }
  std::uint64_t onCanvas = 0;
  for (const PlottedPoint& p : PointsOf(recipe, 36000)) {
    onCanvas += CanvasPointInside(p.x, p.y, 64, 48) ? 1 : 0;
  }
  EXPECT_EQ(
      total, onCanvas * 27777777ULL + [&] {
        std::uint64_t first = 0;
        for (const PlottedPoint& p : PointsOf(recipe, 28000)) {
          first += CanvasPointInside(p.x, p.y, 64, 48) ? 1 : 0;
        }
        return first;
      }());
}

// The pixels of a picture that differ from the background: in 16 bits for a
// density picture, whose faintest tones an 8-bit file may round away.
std::vector<std::vector<bool>> LitPixels(const QImage& image, std::int32_t background) {
  const QImage deep = image.convertToFormat(QImage::Format_RGBX64);
  const QRgb back = CanvasPixel(background);
  const QRgba64 back64 = QRgba64::fromRgba(qRed(back), qGreen(back), qBlue(back), 255);
  std::vector<std::vector<bool>> lit(deep.height(), std::vector<bool>(deep.width()));
  for (int y = 0; y < deep.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgba64*>(deep.constScanLine(y));
    for (int x = 0; x < deep.width(); ++x) lit[y][x] = line[x] != back64;
  }
  return lit;
}

int Mismatches(const std::vector<std::vector<bool>>& a, const std::vector<std::vector<bool>>& b) {
  int count = 0;
  for (std::size_t y = 0; y < a.size(); ++y) {
    for (std::size_t x = 0; x < a[y].size(); ++x) count += a[y][x] != b[y][x] ? 1 : 0;
  }
  return count;
}

// The 8-connected regions of lit pixels, numbered from 0 (-1: not lit).
std::vector<std::vector<int>> Regions(const std::vector<std::vector<bool>>& lit, int& count) {
  const int height = static_cast<int>(lit.size());
  const int width = static_cast<int>(lit[0].size());
  std::vector<std::vector<int>> region(height, std::vector<int>(width, -1));
  count = 0;
  for (int y0 = 0; y0 < height; ++y0) {
    for (int x0 = 0; x0 < width; ++x0) {
      if (!lit[y0][x0] || region[y0][x0] >= 0) continue;
      std::vector<std::pair<int, int>> stack = {{x0, y0}};
      region[y0][x0] = count;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            if (!lit[ny][nx] || region[ny][nx] >= 0) continue;
            region[ny][nx] = count;
            stack.push_back({nx, ny});
          }
        }
      }
      ++count;
    }
  }
  return region;
}

// Each region's centre of brightness in a 16-bit picture over black.
std::vector<std::pair<double, double>> Centres(const QImage& image,
                                               const std::vector<std::vector<int>>& region,
                                               int count) {
  std::vector<std::array<double, 3>> sums(count);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (region[y][x] < 0) continue;
      const double weight = line[x].red() + line[x].green() + line[x].blue();
      sums[region[y][x]][0] += weight * (x + 0.5);
      sums[region[y][x]][1] += weight * (y + 0.5);
      sums[region[y][x]][2] += weight;
    }
  }
  std::vector<std::pair<double, double>> centres;
  for (const auto& s : sums) centres.push_back({s[0] / s[2], s[1] / s[2]});
  return centres;
}

TEST(DensityRender, KeepsThePlainRendersGeometry) {
  // A scattered figure of small clouds and strokes in white over black.
  Recipe recipe = SizedRecipe(160, 120);
  recipe.boxes[2] = "1 - RGB(255,255,255) bílá";
  recipe.boxes[6] = "2";
  recipe.boxes[7] = "2";
  constexpr std::uint64_t kPasses = 3000;
  QImage plain = BlankPicture(recipe);
  RenderFigure(recipe, kPasses, plain);
  const auto plainLit = LitPixels(plain, recipe.background);
  int count = 0;
  const auto region = Regions(plainLit, count);
  ASSERT_GT(count, 10);
  std::vector<std::vector<std::pair<double, double>>> centres;
  for (const int k : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "K=" << k);
    DensitySettings settings;
    settings.supersample = k;
    const Result<DensityPicture> density = RenderDensityPicture(recipe, kPasses, settings);
    ASSERT_TRUE(density.has_value()) << density.error();
    // Every pixel lit in the plain render is lit here, and no other.
    EXPECT_EQ(Mismatches(LitPixels(density->image, recipe.background), plainLit), 0);
    centres.push_back(Centres(density->image, region, count));
  }
  // Supersampling moves no region's centre of brightness by a pixel.
  double furthest = 0;
  for (int i = 0; i < count; ++i) {
    furthest = std::max(furthest, std::hypot(centres[1][i].first - centres[0][i].first,
                                             centres[1][i].second - centres[0][i].second));
  }
  std::printf("%d regions; centres of K=2 at most %.3f pixels from those of K=1\n", count,
              furthest);
  EXPECT_LT(furthest, 1.0);
}

// The mean over the channels of the difference of two 8-bit pictures of
// one size, after both are averaged down to `side` x `side` pixels.
double MeanDifference(const QImage& a, const QImage& b, int side) {
  const auto shrink = [side](const QImage& image) {
    const int f = image.width() / side;
    std::vector<double> out(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        double* o = &out[(static_cast<std::size_t>(y / f) * side + x / f) * 3];
        o[0] += qRed(p) / double(f * f);
        o[1] += qGreen(p) / double(f * f);
        o[2] += qBlue(p) / double(f * f);
      }
    }
    return out;
  };
  const auto sa = shrink(a);
  const auto sb = shrink(b);
  double total = 0;
  for (std::size_t i = 0; i < sa.size(); ++i) total += std::abs(sa[i] - sb[i]);
  return total / static_cast<double>(sa.size());
}

TEST(DensityRender, LooksTheSameAtTwiceTheSize) {
  // A figure that grows with its picture: zoom and scatter in proportion to
  // the side, so that the larger picture holds the smaller one's figure
  // twice as large. The same passes per pixel at each size.
  const auto figure = [](int side) {
    Recipe recipe = SizedRecipe(static_cast<float>(side), static_cast<float>(side));
    recipe.boxes[0] = "4 - Sin(C1) + Sin(C2)";
    recipe.boxes[1] = "5 - Cos(C2) + abs(sin(c1))";
    recipe.zoomX = static_cast<float>(side) / 5;
    recipe.zoomY = static_cast<float>(side) / 5;
    recipe.boxes[6] = std::to_string(side / 40);
    recipe.boxes[7] = std::to_string(side / 40);
    recipe.increment2 = 0.37f;
    return recipe;
  };
  constexpr int kSmall = 200;
  constexpr std::uint64_t kDensity = 20;
  const auto render = [&](int side, int k, std::uint64_t passes) {
    DensitySettings settings;
    settings.supersample = k;
    return EightBitPicture(
        RenderDensityPicture(figure(side), passes, settings).value_or(DensityPicture{}).image);
  };
  for (const int k : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "K=" << k);
    const QImage small = render(kSmall, k, kDensity * kSmall * kSmall);
    const QImage large = render(2 * kSmall, k, kDensity * 4 * kSmall * kSmall);
    // In 8-bit levels, compared at the small size and at a quarter of it.
    const double atSmall = MeanDifference(small, large, kSmall);
    const double atQuarter = MeanDifference(small, large, kSmall / 4);
    // The large picture with the small one's passes: a quarter of the
    // density, and a fainter look.
    const QImage thin = render(2 * kSmall, k, kDensity * kSmall * kSmall);
    const double thinAtQuarter = MeanDifference(small, thin, kSmall / 4);
    std::printf(
        "K=%d: mean difference %.2f at %d px, %.2f at %d px; %.2f at a quarter of the "
        "passes per pixel\n",
        k, atSmall, kSmall, atQuarter, kSmall / 4, thinAtQuarter);
    EXPECT_LT(atSmall, 3.0);
    EXPECT_LT(atQuarter, 1.0);
    EXPECT_LT(atQuarter, thinAtQuarter / 2);
  }
}

TEST(DensityMemory, TheBufferSizeIsStatedAndRefusedBeyondTheLimit) {
  // Three 64-bit sums and K * K 32-bit counts per pixel, in whole 8 bytes.
  EXPECT_EQ(DensityBuffer::BytesFor(8192, 8192, 1), 8192ULL * 8192 * 32);
  EXPECT_EQ(DensityBuffer::BytesFor(8192, 8192, 2), 8192ULL * 8192 * 40);
  EXPECT_EQ(DensityBuffer::BytesFor(8192, 8192, 4), 8192ULL * 8192 * 88);
  EXPECT_EQ(DensityBuffer::BytesFor(0, 10, 2), std::nullopt);
  EXPECT_EQ(DensityBuffer::BytesFor(10, 10, 5), std::nullopt);
  EXPECT_EQ(MemoryText(512ULL << 20), "512 MiB");
  EXPECT_EQ(MemoryText(8192ULL * 8192 * 100), "6,3 GiB");
  EXPECT_EQ(DensityMemoryProblem(8192, 8192, 4, 64ULL << 30).error_or(""), "");
  EXPECT_EQ(DensityMemoryProblem(8192, 8192, 4, 4ULL << 30).error_or(""),
            "Hustotní kreslení obrázku 8192 × 8192 bodů s převzorkováním 4 potřebuje 6,3 GiB "
            "paměti; kreslení smí zabrat nejvýše 4,0 GiB.");
  EXPECT_NE(DensityMemoryProblem(100, 100, 2, 0).error_or("").find("systém ji nedal"),
            std::string::npos);
  // A picture beyond the limit is refused before anything is drawn.
  if (RenderMemoryLimit() < *DensityRenderBytes(32767, 32767, 4)) {
    const Result<DensityPicture> refused =
        RenderDensityPicture(SizedRecipe(32767, 32767), 1, DensitySettings{4, {}});
    EXPECT_FALSE(refused.has_value());
    EXPECT_NE(refused.error_or("").find("32767 × 32767"), std::string::npos)
        << refused.error_or("");
  }
}

}  // namespace
}  // namespace kresmar

namespace kresmar {
namespace {

// sRGB and linear light, 0 to 1.
double Linear(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }
double Srgb(double l) { return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055; }

// A 16-bit picture K times the size, averaged in linear light down to
// blocks of K x K pixels: the light of each channel of each block.
std::vector<double> LinearDown(const QImage& image, int k) {
  const int w = image.width() / k;
  const int h = image.height() / k;
  std::vector<double> out(static_cast<std::size_t>(w) * h * 3, 0);
  for (int y = 0; y < h * k; ++y) {
    const auto* line = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
    for (int x = 0; x < w * k; ++x) {
      double* o = &out[(static_cast<std::size_t>(y / k) * w + x / k) * 3];
      o[0] += Linear(line[x].red() / 65535.0) / (k * k);
      o[1] += Linear(line[x].green() / 65535.0) / (k * k);
      o[2] += Linear(line[x].blue() / 65535.0) / (k * k);
    }
  }
  return out;
}

// A density render at K times the figure's size is, brought down to the
// figure's own size in linear light, the render at that size: curves keep
// their weight (a point covers K x K cells) and the tones their level (the
// top of the tone curve is a quantile of the counts, not the largest).
TEST(DensityRender, LooksTheSameAtAnyScale) {
  Recipe scattered = SizedRecipe(200, 150);
  scattered.boxes[6] = "1.5";
  scattered.boxes[7] = "1.5";
  const Recipe curves = SizedRecipe(200, 150);  // nothing random: its cycle, counted
  // The bounds, in levels of 255 per channel: a cloud's tones come within
  // what the eye tells apart on a print; thin curves keep a difference,
  // since a pixel's tone goes through the gamma after its cells' light is
  // averaged, so that a curve half over a pixel at 1x is not the mean of
  // whole and empty pixels at Kx. Measured: scatter 3.96 (2x) and 3.42
  // (4x), curves 11.06 and 10.30; the mean light x 0.995, 0.991, 0.956
  // and 0.935. With the largest count for the top and one cell a point it
  // was 13.4 and 29.6, 18.4 and 29.8, and x 0.58, 0.24, 0.35 and 0.12.
  const struct {
    const char* name;
    Recipe recipe;
    std::uint64_t passes;
    double bound;
    double drift;
  } cases[] = {
      {"scatter", scattered, 400000, 5, 0.02},
      {"nothing random", curves, 360000, 13, 0.08},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DensitySettings settings;
    settings.threads = 2;
    const auto render = [&](double scale) {
      Recipe recipe = c.recipe;
      if (scale != 1) ScaleRecipeBy(recipe, scale);
      return RenderDensityPicture(recipe, c.passes, settings).value_or(DensityPicture{}).image;
    };
    const std::vector<double> one = LinearDown(render(1), 1);
    double oneLevel = 0;
    for (const double v : one) oneLevel += v;
    for (const int k : {2, 4}) {
      const std::vector<double> down = LinearDown(render(k), k);
      ASSERT_EQ(down.size(), one.size());
      double difference = 0;
      double level = 0;
      std::size_t lit = 0;
      for (std::size_t p = 0; p < one.size(); p += 3) {
        for (int ch = 0; ch < 3; ++ch) level += down[p + ch];
        if (one[p] + one[p + 1] + one[p + 2] == 0 && down[p] + down[p + 1] + down[p + 2] == 0) {
          continue;
        }
        ++lit;
        for (int ch = 0; ch < 3; ++ch) {
          difference += std::abs(Srgb(down[p + ch]) - Srgb(one[p + ch])) * 255;
        }
      }
      const double mean = difference / static_cast<double>(3 * lit);
      const double drift = level / oneLevel;
      std::printf(
          "%s at %dx: mean difference %.2f levels of 255 per channel over %zu lit "
          "pixels, mean light x %.3f\n",
          c.name, k, mean, lit, drift);
      EXPECT_LT(mean, c.bound);
      EXPECT_NEAR(drift, 1.0, c.drift);
    }
  }
}

}  // namespace
}  // namespace kresmar
