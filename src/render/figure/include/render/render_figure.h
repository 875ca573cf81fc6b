// Drawing a recipe's figure into an image, as the window's canvas draws it,
// on one thread or on several with the very same result.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>

#include "engine/recipe.h"

namespace kresmar {

// An image of the recipe's picture size, in its background colour; null
// when it cannot be allocated. The sides must be at most 32767.
QImage BlankPicture(const Recipe& recipe);

// A picture from BlankPicture at 16 bits a channel (Format_RGBX64), each
// 8-bit value times 257 exactly, as QImage::convertToFormat gives it; null
// when it cannot be allocated. Worked out in bands of rows on up to
// `threads` threads of our own: Qt's conversion of a large image hands its
// rows to threads of Qt's pool, and when the system refuses such a thread
// it waits for those rows for ever.
QImage DeepPicture(const QImage& picture, unsigned threads = 1);

struct RenderSettings {
  // Threads that work out and plot the passes (at least 1). A small render
  // takes fewer, so that starting them never costs more than they save.
  unsigned threads = 1;
  // Draws a figure that repeats (one whose points do not depend on the
  // random numbers) as its counters' tail and last joint cycle, which give
  // the same picture as all the passes. Off only to measure the passes.
  bool repeatShortcut = true;
};

// Draws `passes` passes of the recipe into `image` (from BlankPicture),
// starting from the recipe's start state and its place in the random
// sequence, with the canvas's plotting rules. The picture is the same, bit
// for bit, whatever the settings. `progress` is told now and then, on the
// calling thread, how many of the passes are done. Gives the recipe of the
// result: the same settings, the passes drawn and the counters at the end.
Recipe RenderFigure(const Recipe& recipe, std::uint64_t passes, QImage& image,
                    const std::function<void(std::uint64_t done)>& progress = {},
                    const RenderSettings& settings = {});
// The same with what the passes read from the recipe's boxes worked out
// already (PassInputsOf), as a render's plan hands them down.
Recipe RenderFigure(const Recipe& recipe, const PassInputs& inputs, std::uint64_t passes,
                    QImage& image, const std::function<void(std::uint64_t done)>& progress = {},
                    const RenderSettings& settings = {});

}  // namespace kresmar
