/*
 * Gets from an input's bytes to a parsed recipe in two steps: ReadAnyRecipe takes the recipe text
 * out according to the container, and ParseRecipeSource turns that text into settings and an
 * animation. LoadRecipe chains the two. ReadAnyRecipe gives a bare reason, so its caller puts
 * RecipeFrom before it; errors of ParseRecipeSource already carry it and are passed on as they
 * are.
 */
#include "recipe_loading.h"

#include <QBuffer>
#include <QString>
#include <string_view>

#include "messages.h"
#include "render/animation.h"
#include "render/plot_figure.h"
#include "render/render_animation.h"

namespace kresmar {

std::string RecipeFrom(const std::string& name) {
  return name == kStandardInput ? std::string("Recept ze standardního vstupu: ")
                                : "Recept z " + QuotedName(name) + ": ";
}

RecipeReadResult SvgRecipeOf(const std::string& svg) {
  const std::optional<std::string> recipe = plot::SvgRecipe(svg);
  if (!recipe) {
    return Unexpected(RecipeReadFailure{RecipeReadError::NoRecipe,
                                        QStringLiteral("SVG neobsahuje recept programu Kresmar.")});
  }
  return QByteArray::fromStdString(*recipe);
}

RecipeReadResult ReadAnyRecipe(const RecipeInput& input, bool pictureOnly) {
  // With `pictureOnly` an SVG or a video skips its own branch and goes to ReadPngRecipe like other
  // input.
  if (input.container == Container::Svg && !pictureOnly) {
    return SvgRecipeOf(input.bytes.toStdString());
  }
  if (IsVideo(input.container) && !pictureOnly) {
    // The view borrows the bytes of `input`, so a video is not copied here.
    const Result<std::string> text = ReadVideoRecipeInMemory(
        std::string_view(input.bytes.constData(), static_cast<std::size_t>(input.bytes.size())));
    if (!text) {
      return Unexpected(
          RecipeReadFailure{RecipeReadError::NoRecipe, QString::fromStdString(text.error())});
    }
    return QByteArray::fromStdString(*text);
  }
  // The remaining readers take a device, so the bytes in memory are wrapped in one, opened before
  // it is handed over.
  QBuffer buffer;
  buffer.setData(input.bytes);
  buffer.open(QIODevice::ReadOnly);
  return pictureOnly ? ReadPngRecipe(buffer) : ReadRecipeSource(buffer);
}

Result<RecipeSource> ParseRecipeSource(const std::string& name, const QByteArray& bytes) {
  const auto refuse = [&](const std::string& reason) -> Result<RecipeSource> {
    return Unexpected(RecipeFrom(name) + reason);
  };
  const std::string text = bytes.toStdString();
  RecipeFields others;
  // Must come before ReadAnimationFields, which reads the `others` filled here.
  RecipeParseResult parsed = ReadRecipe(text, others);
  if (!parsed) return refuse(parsed.error());
  AnimationReadResult lines = ReadAnimationFields(others);
  if (!lines) return refuse(lines.error());
  return RecipeSource{name, std::move(*parsed), std::move(lines->animation)};
}

Result<RecipeSource> LoadRecipe(const std::string& name, const RecipeInput& input,
                                bool pictureOnly) {
  const RecipeReadResult read = ReadAnyRecipe(input, pictureOnly);
  if (!read) return Unexpected(RecipeFrom(name) + Utf8(read.error().reason));
  return ParseRecipeSource(name, *read);
}

Result<RecipeSource> LoadRecipe(const std::string& name, bool pictureOnly) {
  const Result<RecipeInput> input = ReadRecipeInput(name);
  // Only the read error gets its beginning here; the other overload words its own.
  if (!input) return Unexpected(RecipeFrom(name) + input.error());
  return LoadRecipe(name, *input, pictureOnly);
}

}  // namespace kresmar
