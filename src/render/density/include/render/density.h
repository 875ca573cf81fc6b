// The density style of a render: every point adds to a count of the points
// that fell on its place, and the counts become tones. The places are those
// of the plain render, which sets the pixel a point falls on to the point's
// colour; here each pixel is split into K x K cells, a point counts in the
// cell its position falls in, and the colours of the points that fell on a
// pixel are summed for their mean.
//
// The picture, by tone mapping: each cell's count through a logarithmic
// curve, the values of a pixel's cells averaged (a box filter: the pixel
// takes exactly its own cells, so the lit pixels are exactly those of the
// plain render, only with tones between) and put through the gamma, and the
// pixel's mean colour laid over the background by that tone.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/recipe.h"
#include "engine/render_pass.h"
#include "engine/result.h"

namespace kresmar {

// The share of the cells hit whose count is at most the top of the tone
// curve: the count at this quantile (to within 1/1024 of it) stands for the
// brightest, the few above it are as bright. The largest single count grows
// with the cells there are (a finer grid finds higher peaks), this does not.
inline constexpr double kToneTopQuantile = 0.999;

enum class ToneCurve {
  // min(1, log(1 + n / mean) / log(1 + top / mean)), with the mean of the
  // cells hit and the top count (kToneTopQuantile): a count as many times
  // the mean as another gives the same tone in any picture, whatever its
  // size and passes.
  Log,
  // min(1, n / top): the tones in proportion to the counts.
  Linear,
};

// The supersampling, gamma and brightness with their limits and defaults
// are the recipe's (engine/recipe.h).

// How the counts become a picture.
struct DensityLook {
  ToneCurve curve = ToneCurve::Log;
  // The mean l of the curve's values over a pixel's cells becomes the tone
  // min(1, brightness * l^(1 / gamma)).
  float gamma = kDefaultGamma;
  float brightness = kDefaultBrightness;
  // The side, in cells, of the square a point covers: the figure's scale
  // (a figure drawn K times larger covers K x K cells, so that its curves
  // keep their weight). Each cell's count is then that of the points in
  // the square around it, and a pixel's colour the mean of the points
  // within the squares' reach.
  int footprint = 1;
  // The largest count of the cells hit as the top of the curve instead of
  // the count at kToneTopQuantile: how pictures of the first tone rule
  // (kLargestCountTones) were drawn.
  bool largestTop = false;
};

// The footprint of a recipe's figure: its scale rounded to a whole number
// of cells (halves to even), at least 1; always 1 under the first tone rule.
int FootprintOf(const Recipe& recipe);

// The counts of a picture's points: per pixel the sums of the red, green and
// blue parts of the points' colours, and K x K cells with the number of
// points that fell in each. Counts stop at the largest value their type
// holds rather than wrap, so a sum taken in any order, or a count
// multiplied, is the same as the points added one by one.
class DensityBuffer {
 public:
  using Count = std::uint32_t;
  using Sum = std::uint64_t;

  // The bytes a buffer of this size takes; empty when it would not fit
  // the address space.
  static std::optional<std::uint64_t> BytesFor(int width, int height, int supersample);

  // A buffer of all zero counts, or null when the memory cannot be had.
  // The sides are at least 1 and the supersampling is 1 to 4.
  static std::unique_ptr<DensityBuffer> Create(int width, int height, int supersample);

  ~DensityBuffer();
  DensityBuffer(const DensityBuffer&) = delete;
  DensityBuffer& operator=(const DensityBuffer&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Supersample() const { return supersample_; }

  // Adds `weight` times each of the points, in the cell each falls in; a
  // point off the picture (as the plain render takes it) adds nothing.
  void Add(const PlottedPoint* points, std::size_t count, std::uint64_t weight = 1);

  // Every count back to 0.
  void Clear();

  // The count of the cell (x, y) of the cell grid (Width() * K wide).
  Count CellCount(int x, int y) const;
  // The points that fell on the pixel (x, y): its cells' counts added.
  std::uint64_t PixelHits(int x, int y) const;
  // The sum of the red (0), green (1) or blue (2) parts of their colours.
  Sum ColourSum(int x, int y, int channel) const;

  // The picture of the counts over the background colour (a colour
  // number), 16 bits per channel (Format_RGBX64); null when its memory
  // cannot be had. Worked out in bands of rows on `threads` threads (at
  // most 64), the same picture with any number; the bands' buffers are had
  // on the calling thread.
  QImage Picture(std::int32_t background, const DensityLook& look, unsigned threads = 1) const;

 private:
  // Adds the points of row bands on several threads (density.cpp).
  friend class DensityBands;

  DensityBuffer(int width, int height, int supersample, unsigned char* data, std::size_t stride);
  unsigned char* Record(int x, int y) const;

  int width_;
  int height_;
  int supersample_;
  unsigned char* data_;
  std::size_t stride_;  // bytes per pixel: three sums, K * K counts
};

// What a density render needs besides the recipe.
struct DensitySettings {
  int supersample = kDefaultSupersample;
  DensityLook look;
  unsigned threads = 1;  // at least 1; the picture is the same with any
};

// Draws `passes` passes of the recipe into `buffer` (of the recipe's picture
// size), from the recipe's start state and its place in the random
// sequence, exactly as the plain render draws them. A figure in which
// nothing random shows (no scatter, no colour scheme 4) repeats itself once
// the counters do: its cycle is then drawn once and counted as many times
// as the passes go round it, which gives the same counts as drawing them
// all. `progress` is told now and then how many passes are done. Gives the
// recipe of the result, as the plain render does. The passes, three numbers
// of the random sequence each, must leave it within 2^64 numbers drawn.
// The passes drawn, one by one or round a cycle, are shared out among
// `threads` threads when there are enough of them (a quarter of a million
// a thread); the counts, and so the picture, are the same with any number.
struct DensityDrawn {
  Recipe recipe;
  bool repeated = false;           // the cycle was counted, not drawn again
  std::uint64_t passesWorked = 0;  // passes actually worked out
};
DensityDrawn DrawDensity(const Recipe& recipe, std::uint64_t passes, DensityBuffer& buffer,
                         const std::function<void(std::uint64_t done)>& progress = {},
                         unsigned threads = 1);
// The same with what the passes read from the recipe's boxes worked out
// already (PassInputsOf), as a render's plan hands them down.
DensityDrawn DrawDensity(const Recipe& recipe, const PassInputs& inputs, std::uint64_t passes,
                         DensityBuffer& buffer,
                         const std::function<void(std::uint64_t done)>& progress = {},
                         unsigned threads = 1);

// Whether the points of the recipe's figure depend on the random sequence:
// a scatter on either axis, or colour scheme 4.
bool FigureUsesRandom(const Recipe& recipe);

// The settings of a density render of the recipe, as its style holds them
// (the default settings for a recipe of the plain style), on `threads`.
DensitySettings DensitySettingsOf(const Recipe& recipe, unsigned threads = 1);

// A whole density render of the recipe: the buffer, the passes and the
// picture, or why the memory cannot be had (in Czech). The tones follow the
// rule the recipe's style names, the footprint its scale.
struct DensityPicture {
  QImage image;  // Format_RGBX64
  DensityDrawn drawn;
};
Result<DensityPicture> RenderDensityPicture(
    const Recipe& recipe, std::uint64_t passes, const DensitySettings& settings,
    const std::function<void(std::uint64_t done)>& progress = {});
Result<DensityPicture> RenderDensityPicture(
    const Recipe& recipe, const PassInputs& inputs, std::uint64_t passes,
    const DensitySettings& settings, const std::function<void(std::uint64_t done)>& progress = {});

// The picture in 8 bits per channel (Format_RGB32), each channel the
// nearest of the 16-bit value / 257.
QImage EightBitPicture(const QImage& deep);

}  // namespace kresmar
