// Scaling a recipe and fitting it to a printed page.
#include "render/recipe_scale.h"

#include <gtest/gtest.h>

#include <string>

namespace kresmar {
namespace {

TEST(PrintSize, ReadsTwoSidesAndAUnit) {
  const struct {
    const char* text;
    bool reads;
    double width;
    double height;
  } cases[] = {
      {"40x30cm", true, 400, 300},
      {"210X297mm", true, 210, 297},
      {"8.5x11in", true, 215.9, 279.4},
      {"1e1x2mm", true, 10, 2},
      {"40x30", false, 0, 0},
      {"40x30 cm", false, 0, 0},
      {"x30cm", false, 0, 0},
      {"40x0cm", false, 0, 0},
      {"-40x30cm", false, 0, 0},
      {"40x30pt", false, 0, 0},
      {"40,5x30cm", false, 0, 0},
      {"infx30cm", false, 0, 0},
      // A page side of at most a kilometre: larger ones are typing slips
      // and would not even write as numbers in an SVG.
      {"100000x1cm", true, 1e6, 10},
      {"100000.1x1cm", false, 0, 0},
      {"1e9x1in", false, 0, 0},
      {"1x1e300mm", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<PrintSize> size = ReadPrintSize(c.text);
    ASSERT_EQ(size.has_value(), c.reads);
    if (!size) continue;
    EXPECT_DOUBLE_EQ(size->widthMm, c.width);
    EXPECT_DOUBLE_EQ(size->heightMm, c.height);
  }
}

TEST(PrintSize, PageSidesAreWholePixelsRoundedHalfToEven) {
  EXPECT_EQ(PageSide(400, 300), 4724);    // 4724.41
  EXPECT_EQ(PageSide(300, 300), 3543);    // 3543.31
  EXPECT_EQ(PageSide(25.4 * 2.5, 1), 2);  // a half goes to the even side
  EXPECT_EQ(PageSide(25.4 * 3.5, 1), 4);
  EXPECT_EQ(PageSide(0.001, 1), 1);
}

// A manual centre keeps the figure where it was on its canvas, scaled and
// moved by half the room the page has beyond it; the automatic centre is
// the page's middle; the zooms stay, the scale beside them multiplies.
TEST(RecipeScale, FitsTheCanvasOnThePageCentred) {
  Recipe recipe = DefaultRecipe();
  recipe.pictureWidth = 640;
  recipe.pictureHeight = 480;
  recipe.manualCentre = true;
  recipe.centreX = 100;
  recipe.centreY = 240;
  Recipe wide = recipe;
  FitRecipeOnPage(wide, PrintSize{254, 48}, 100);  // 1000 x 189 pixels
  EXPECT_EQ(wide.pictureWidth, 1000);
  EXPECT_EQ(wide.pictureHeight, 189);
  ASSERT_TRUE(wide.scaled);
  const double k = static_cast<double>(static_cast<float>(189.0 / 480));
  EXPECT_EQ(wide.scaled->scale, static_cast<float>(k));
  EXPECT_EQ(wide.scaled->fromWidth, 640);
  EXPECT_EQ(wide.centreX, static_cast<float>(100 * k + (1000 - 640 * k) / 2));
  EXPECT_EQ(wide.centreY, static_cast<float>(240 * k + (189 - 480 * k) / 2));
  EXPECT_EQ(wide.zoomX, recipe.zoomX);

  // Scaled again, the scales multiply and the first canvas stays.
  ScaleRecipeBy(wide, 2);
  EXPECT_EQ(wide.pictureWidth, 2000);
  EXPECT_EQ(wide.scaled->scale, static_cast<float>(k * 2));
  EXPECT_EQ(wide.scaled->fromWidth, 640);

  Recipe automatic = DefaultRecipe();
  ScaleRecipeBy(automatic, 1.5);
  EXPECT_EQ(automatic.pictureWidth, 960);
  EXPECT_EQ(automatic.centreX, 480);
  EXPECT_EQ(automatic.centreY, 360);
  EXPECT_FALSE(automatic.manualCentre);
}

}  // namespace
}  // namespace kresmar
