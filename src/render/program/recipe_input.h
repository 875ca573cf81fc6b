// The file a recipe comes from (--recipe, --print-recipe, --verify), read
// once into memory: a picture, a video, an SVG or a recipe text by its name, or
// standard input for "-". A pipe, a named pipe or /dev/stdin is read as it
// comes, once, as a regular file is.
#pragma once

#include <QByteArray>
#include <string>

#include "engine/result.h"
#include "render/container_sniffer.h"

namespace kresmar {

// The name that stands for standard input.
inline constexpr const char* kStandardInput = "-";

struct RecipeInput {
  Container container = Container::Other;
  // The whole file; for a recipe text no more than one byte past the
  // longest, for an SVG no more than its bound.
  QByteArray bytes;
};

// The input, or why it cannot be read (Czech, the system's reason).
Result<RecipeInput> ReadRecipeInput(const std::string& name);

// How a message begins with the input: its name in quotes, or standard
// input.
std::string InputName(const std::string& name);

}  // namespace kresmar
