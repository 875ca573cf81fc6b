// One pass of the render loop, without the event dispatch: advance the
// counters, evaluate the formulas and the colour, place the point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "drawing_params.h"
#include "formulas.h"
#include "random.h"

namespace kresmar {

class PassTables;
class SharedPassTables;
struct TableCursor;

// What the boxes and the custom-colours check box say, as the window reads
// them for a pass. The window keeps this up to date from the boxes' change
// notifications, so every pass sees the current texts.
struct PassInputs {
  int xEntry = 0;              // SelectEntry of Combo1's text (0: none)
  int yEntry = 0;              // SelectEntry of Combo2's text
  int schemeEntry = 0;         // SelectEntry of Combo3's text
  ChannelChoice red;           // ReadChannelBox of Combo4's text
  ChannelChoice green;         // Combo5
  ChannelChoice blue;          // Combo6
  bool customColours = false;  // Check1 ticked
  float deviationX = 0;        // ToSingle(TextToNumber(Combo7's text))
  float deviationY = 0;        // ToSingle(TextToNumber(Combo8's text))
  float canvasWidth = 0;       // the canvas's current outer width
  float canvasHeight = 0;      // the canvas's current outer height

  bool operator==(const PassInputs&) const = default;
};

// What the passes take from the texts of Combo1 to Combo8 (index 0:
// Combo1), the custom-colours check box and the canvas's outer size, read
// as the window reads them.
PassInputs ReadPassInputs(std::span<const std::string, 8> boxes, bool customColours,
                          float canvasWidth, float canvasHeight);

// A counter advanced by its increment: the sum rounded to a multiple of
// 0.001 (halves to even), and 0 once it reaches 360. Below 0 (a negative
// increment) it continues from 360 down; a fall of more than a whole turn
// gives 0. So the counter always stays in 0 <= value < 360. Sums beyond the
// float range give the largest float of their sign; a NaN sum gives 0.
float AdvanceCounter(float counter, float increment);

// The colour number of three channel values: each rounded to a 16-bit
// integer (halves to even), above 255 counts as 255, below 0 as 0, so the
// result always lies within 0 to 16777215.
std::int32_t ComposeColour(float red, float green, float blue);

// The point that a pass plots.
struct PlottedPoint {
  float x = 0;
  float y = 0;
  std::int32_t colour = 0;
};

// Steps 3 to 7 of a pass, reading and writing `params` and `state` as the
// render loop does. Consumes the random numbers in the program's order: one
// for colour scheme 4 when it is in use, then X scatter, then Y scatter
// (both also when the deviations are 0). The point is always finite (values
// beyond the float range give the largest float of their sign) and never -0;
// the colour lies within 0 to 16777215 unless PointColor was set outside it.
// The counters' steps, the sines and cosines of their values and colour
// scheme 3's sines are kept from pass to pass in `tables`, which the caller
// owns and keeps for its passes (pass_tables.h); the results are those of
// AdvanceCounter and of a call of their own, whatever the tables hold.
PlottedPoint RenderPass(PassTables& tables, DrawingParams& params, RenderState& state,
                        const PassInputs& inputs, Random& random);

// `count` passes with the same inputs, their points in `points` in the
// order of the passes: the same passes as that many calls of RenderPass,
// with less to do for each, since what they take from the inputs is worked
// out once.
void RenderPasses(PassTables& tables, DrawingParams& params, RenderState& state,
                  const PassInputs& inputs, Random& random, PlottedPoint* points,
                  std::size_t count);

// The same passes with tables that several threads share (pass_tables.h),
// `cursor` this thread's own.
void RenderPasses(const SharedPassTables& tables, TableCursor& cursor, DrawingParams& params,
                  RenderState& state, const PassInputs& inputs, Random& random,
                  PlottedPoint* points, std::size_t count);

// "Bod X = <floor X>   Bod Y = <floor Y>".
std::string StatusText(float pointX, float pointY, std::string_view decimalSeparator = ".");

}  // namespace kresmar
