#include "render/render_figure.h"

#include "canvas/pixel_rules.h"
#include "engine/random.h"
#include "engine/render_pass.h"

namespace kresmar {

QImage BlankPicture(const Recipe& recipe) {
  const int width = static_cast<int>(CanvasAreaSide(recipe.pictureWidth));
  const int height = static_cast<int>(CanvasAreaSide(recipe.pictureHeight));
  QImage image(width, height, QImage::Format_RGB32);
  if (!image.isNull()) image.fill(CanvasPixel(recipe.background));
  return image;
}

Recipe RenderFigure(const Recipe& recipe, std::uint64_t passes, QImage& image,
                    const std::function<void(std::uint64_t done)>& progress) {
  DrawingParams params;
  RenderState state;
  PassInputs inputs;
  StartFromRecipe(recipe, params, state, inputs);
  Random random(recipe.seed);
  random.Skip(recipe.startDraws);

  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  const auto width = static_cast<float>(image.width());
  const auto height = static_cast<float>(image.height());
  // Each point's pixel is written one pass late: its cache line is asked for
  // when the point is known and is there by the time the next pass has been
  // worked out. The pixels are still written in the order of the passes.
  QRgb* held = nullptr;
  QRgb heldColour = 0;
  // Progress is reported in blocks, so that the loop itself stays a pass
  // and a plot.
  constexpr std::uint64_t kBlock = 1 << 16;
  for (std::uint64_t done = 0; done < passes;) {
    const std::uint64_t end = passes - done > kBlock ? done + kBlock : passes;
    for (; done < end; ++done) {
      const PlottedPoint point = RenderPass(params, state, inputs, random);
      if (held != nullptr) *held = heldColour;
      held = nullptr;
      if (CanvasPointInside(point.x, point.y, width, height)) {
        // Both are at least 0 here, so the conversion floors.
        const auto px = static_cast<qsizetype>(point.x);
        const auto py = static_cast<qsizetype>(point.y);
        held = reinterpret_cast<QRgb*>(bits + py * stride) + px;
        heldColour = CanvasPixel(point.colour);
        PrefetchForWriting(held);
      }
    }
    if (progress) progress(done);
  }
  if (held != nullptr) *held = heldColour;

  Recipe result = recipe;
  result.passes = passes;
  result.changed = false;
  result.c1 = state.C1;
  result.c2 = state.C2;
  result.programVersion = std::string(ProgramVersion());
  return result;
}

}  // namespace kresmar
