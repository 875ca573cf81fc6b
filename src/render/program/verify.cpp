#include "verify.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cstdio>

#include "canvas/png_check.h"
#include "draw.h"
#include "messages.h"
#include "platform/system_file.h"
#include "plot.h"
#include "recipe_loading.h"
#include "render/render_plan.h"

namespace kresmar {

namespace {

// The pixels of `drawn` that differ from `saved` (both of one size and
// format), in their colour channels.
std::uint64_t DifferingPixels(const QImage& drawn, const QImage& saved, bool deep) {
  std::uint64_t differing = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    if (deep) {
      const auto* a = reinterpret_cast<const QRgba64*>(drawn.constScanLine(y));
      const auto* b = reinterpret_cast<const QRgba64*>(saved.constScanLine(y));
      for (int x = 0; x < drawn.width(); ++x) {
        differing +=
            a[x].red() != b[x].red() || a[x].green() != b[x].green() || a[x].blue() != b[x].blue();
      }
      continue;
    }
    const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(saved.constScanLine(y));
    for (int x = 0; x < drawn.width(); ++x) differing += ((a[x] ^ b[x]) & 0xFFFFFFu) != 0;
  }
  return differing;
}

}  // namespace

int Verify(const RenderOptions& options) {
  const std::string& name = *options.verifyPath;
  const Result<RecipeInput> input = ReadRecipeInput(name);
  if (!input) return Fail(kExitFailed, RecipeFrom(name) + input.error());
  if (input->container == Container::Svg) return VerifySvg(options, input->bytes.toStdString());
  const Result<RecipeSource> loaded = LoadRecipe(name, *input, true);
  if (!loaded) return Fail(kExitFailed, loaded.error());
  const Result<RenderPlan, PlanRefusal> plan = PlanRender(options, *loaded);
  if (!plan) return Fail(plan.error().status, plan.error().message);
  const PassPlan& picture = plan->picture;
  const std::string path = InputName(name);
  const QSize expectedSize(picture.width, picture.height);
  // What libpng would report on standard error itself is told first.
  if (const Result<void> decodes = CheckPngForDecoding(input->bytes); !decodes) {
    return Fail(kExitFailed, path + ": obrázek PNG je poškozený: " + decodes.error() + ".");
  }
  QBuffer file;
  file.setData(input->bytes);
  file.open(QIODevice::ReadOnly);
  // libpng's warnings about another program's chunks are no concern here.
  const QuietQtLog quiet;
  QImageReader reader(&file, "PNG");
  if (reader.size() != expectedSize) {
    return Fail(kExitFailed, path + ": obrázek má " + std::to_string(reader.size().width()) +
                                 " × " + std::to_string(reader.size().height()) + " bodů, recept " +
                                 std::to_string(expectedSize.width()) + " × " +
                                 std::to_string(expectedSize.height()) + ".");
  }
  // A picture of 16 bits a channel is compared at 16 bits.
  const QImage::Format savedFormat = reader.imageFormat();
  const bool deep = savedFormat == QImage::Format_RGBX64 || savedFormat == QImage::Format_RGBA64;
  // The size is the recipe's, which is within the renderer's limits: Qt's
  // own cap on what a reader allocates is not needed.
  QImageReader::setAllocationLimit(0);
  QImage saved;
  if (!reader.read(&saved)) {
    return Fail(kExitFailed, path + ": obrázek nelze přečíst: " + Utf8(reader.errorString()));
  }
  saved = saved.convertToFormat(deep ? QImage::Format_RGBX64 : QImage::Format_RGB32);
  if (saved.isNull()) return Fail(kExitFailed, NoMemoryFor(picture));
  const Result<Drawing, PlanRefusal> drawing = Draw(*plan, options, deep);
  if (!drawing) return Fail(drawing.error().status, drawing.error().message);
  const QImage& drawn = drawing->image;

  const std::uint64_t differing = DifferingPixels(drawn, saved, deep);
  const std::uint64_t all =
      static_cast<std::uint64_t>(drawn.width()) * static_cast<std::uint64_t>(drawn.height());
  if (differing != 0) {
    return Fail(kExitFailed, path + ": " + std::to_string(differing) + " z " + std::to_string(all) +
                                 " bodů se liší od receptu.");
  }
  // "1 bod odpovídá", "4 body odpovídají", "5 bodů odpovídá".
  const std::string points =
      all == 1   ? std::string("jediný bod odpovídá")
      : all <= 4 ? "všechny " + CountText(all, "bod", "body", "bodů") + " odpovídají"
                 : "všech " + CountText(all, "bod", "body", "bodů") + " odpovídá";
  std::printf("%s: shodný, %s receptu.\n", path.c_str(), points.c_str());
  return 0;
}

}  // namespace kresmar
