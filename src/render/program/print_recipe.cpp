#include "print_recipe.h"

#include <cstdio>

#include "messages.h"
#include "recipe_loading.h"
#include "render/render_plan.h"
#include "terminal.h"

namespace kresmar {

namespace {

// `text` with its control characters (a tab and line ends aside) written
// as \xHH.
QByteArray Visible(const QByteArray& text) {
  QByteArray shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool lineEnd = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if ((c < 0x20 && c != '\t' && !lineEnd) || c == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown.append(escaped);
    } else {
      shown.append(static_cast<char>(c));
    }
  }
  return shown;
}

}  // namespace

int PrintRecipe(const RenderOptions& options) {
  const std::string& name = *options.printPath;
  const Result<RecipeInput> input = ReadRecipeInput(name);
  if (!input) return Fail(kExitFailed, RecipeFrom(name) + input.error());
  const RecipeReadResult read = ReadAnyRecipe(*input, false);
  if (!read) return Fail(kExitFailed, RecipeFrom(name) + Utf8(read.error().reason));
  // On a terminal a control character would act (a title, a cleared
  // screen): there each is shown as \xHH, tabs and line ends aside.
  const QByteArray text = IsTerminal(stdout) ? Visible(*read) : *read;
  const bool written = std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()),
                                   stdout) == static_cast<std::size_t>(text.size()) &&
                       std::fflush(stdout) == 0;
  if (!written) return Fail(kExitFailed, "Recept nelze zapsat na standardní výstup.");
  // Checked as a render reads it: the recipe and its animation's lines.
  if (const Result<RecipeSource> loaded = ParseRecipeSource(name, *read); !loaded) {
    return Fail(kExitFailed, loaded.error());
  }
  return 0;
}

}  // namespace kresmar
