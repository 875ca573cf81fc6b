// Drawing a recipe's figure into an image, as the window's canvas draws it.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>

#include "engine/recipe.h"

namespace kresmar {

// An image of the recipe's picture size, in its background colour; null
// when it cannot be allocated. The size must be within the canvas limits.
QImage BlankPicture(const Recipe& recipe);

// Draws `passes` passes of the recipe into `image` (from BlankPicture),
// starting from the recipe's start state and its place in the random
// sequence, with the canvas's plotting rules. `progress` is told now and
// then how many passes are done. Gives the recipe of the result: the same
// settings, the passes drawn and the counters at the end.
Recipe RenderFigure(const Recipe& recipe, std::uint64_t passes, QImage& image,
                    const std::function<void(std::uint64_t done)>& progress = {});

}  // namespace kresmar
