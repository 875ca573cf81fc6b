// libFuzzer target for the recipe text: any bytes either read as a recipe
// that writes and reads back to the same one, or are refused with a reason;
// any bytes as a text field round-trip exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kresmar;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const RecipeParseResult read = ReadRecipe(text);
  if (read) {
    const RecipeParseResult again = ReadRecipe(WriteRecipe(*read));
    if (!again || !(*again == *read)) std::abort();
  } else if (read.error().empty()) {
    std::abort();
  }

  Recipe recipe = DefaultRecipe();
  recipe.boxes[0] = std::string(text);
  recipe.counter2StepText = std::string(text.substr(size / 2));
  recipe.programVersion = std::string(text.substr(0, size / 3));
  const RecipeParseResult written = ReadRecipe(WriteRecipe(recipe));
  if (!written || !(*written == recipe)) std::abort();
  return 0;
}
