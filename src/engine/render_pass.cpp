#include "engine/render_pass.h"

#include <algorithm>
#include <cmath>

#include "engine/numbers.h"
#include "engine/pass_tables.h"
#include "engine/vector_state.h"
#include "formula_eval.h"
#include "pass_table_set.h"

namespace kresmar {

namespace {

// The counter's next value; see AdvanceCounter.
inline float Advance(float counter, float increment) {
  const float sum = ToSingle(static_cast<double>(increment) + static_cast<double>(counter));
  // Round to three decimals in double: sum * 1000 is exact, and even the
  // largest float stays far inside the double range. Multiplying the whole
  // thousandths by 0.001 gives the same float as dividing them by 1000, for
  // every float sum (checked for all 2^32 of them), and takes less time.
  const double thousandths = RoundHalfEven(static_cast<double>(sum) * 1000);
  const float next = ToSingle(thousandths * 0.001) + 0.0f;  // no -0
  if (next >= 360.0f) return 0.0f;
  if (next >= 0.0f) return next;
  // A negative increment runs the counter backwards: below 0 it goes on from
  // 360 down. One that falls further than a whole turn drops the excess, as
  // at the top end, so a counter never drifts off to where an increment no
  // longer moves it.
  const float wrapped =
      ToSingle(RoundHalfEven((static_cast<double>(next) + 360) * 1000) * 0.001) + 0.0f;
  return (wrapped >= 0.0f && wrapped < 360.0f) ? wrapped : 0.0f;
}

std::int32_t Component(float channel) {
  const std::int16_t value = ToInt16(static_cast<double>(channel));
  if (value > 255) return 255;
  if (value < 0) return 0;
  return value;
}

// The point on one axis: scatter plus zoomed value plus centre, in double,
// never -0. The random number is drawn whatever the deviation; with no
// deviation its sine is not needed, since the scatter is zero anyway and a
// zero's sign disappears in the result.
inline float PlaceOnAxis(float deviation, Random& random, float zoom, float value, float centre) {
  const double r = random.Next();
  const double scatter = deviation == 0 ? 0.0 : static_cast<double>(deviation) * std::sin(230 * r);
  return ToSingle(scatter + (static_cast<double>(zoom) * static_cast<double>(value) +
                             static_cast<double>(centre))) +
         0.0f;
}

// The custom colours: each channel box's entry or typed value, the
// sines and cosines of ValueX and ValueY taken once for all three.
void ApplyChannels(const PassInputs& inputs, DrawingParams& params) {
  const unsigned needs = formula::ChannelNeeds(inputs.red.entry) |
                         formula::ChannelNeeds(inputs.green.entry) |
                         formula::ChannelNeeds(inputs.blue.entry);
  const formula::PairTrig trig = formula::PairTrigOf(needs, params.ValueX, params.ValueY);
  const ChannelChoice* const choices[3] = {&inputs.red, &inputs.green, &inputs.blue};
  float* const channels[3] = {&params.Red, &params.Green, &params.Blue};
  for (int i = 0; i < 3; ++i) {
    // An entry and a typed value never come together.
    if (choices[i]->entry != 0) *channels[i] = formula::Channel(choices[i]->entry, trig);
    if (choices[i]->typed) *channels[i] = choices[i]->typedValue;
  }
}

}  // namespace

PassInputs ReadPassInputs(std::span<const std::string, 8> boxes, bool customColours,
                          float canvasWidth, float canvasHeight) {
  PassInputs inputs;
  inputs.xEntry = SelectEntry(boxes[0], Catalogue::XFormula);
  inputs.yEntry = SelectEntry(boxes[1], Catalogue::YFormula);
  inputs.schemeEntry = SelectEntry(boxes[2], Catalogue::ColourScheme);
  inputs.red = ReadChannelBox(boxes[3]);
  inputs.green = ReadChannelBox(boxes[4]);
  inputs.blue = ReadChannelBox(boxes[5]);
  inputs.customColours = customColours;
  inputs.deviationX = ToSingle(TextToNumber(boxes[6]));
  inputs.deviationY = ToSingle(TextToNumber(boxes[7]));
  inputs.canvasWidth = canvasWidth;
  inputs.canvasHeight = canvasHeight;
  return inputs;
}

float AdvanceCounter(float counter, float increment) { return Advance(counter, increment); }

std::int32_t ComposeColour(float red, float green, float blue) {
  return Component(red) + 256 * Component(green) + 65536 * Component(blue);
}

namespace {

// Which sines and cosines of the counters the position formulas take.
unsigned CounterNeeds(const PassInputs& inputs) {
  return formula::PositionNeeds(inputs.xEntry, false) | formula::PositionNeeds(inputs.yEntry, true);
}

// A pass with the caller's tables and what CounterNeeds gives for `inputs`,
// always inlined into both its callers (forced inlining), so that in the
// loop of RenderPasses the compiler can hoist what is loop-invariant (the
// inputs, the needs) out of the loop instead of reloading it on every pass.
#if defined(_MSC_VER)
#define KRESMAR_ALWAYS_INLINE __forceinline
#elif defined(__GNUC__) || defined(__clang__)
#define KRESMAR_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define KRESMAR_ALWAYS_INLINE inline
#endif
template <typename Tables>
KRESMAR_ALWAYS_INLINE PlottedPoint Pass(Tables& tables, unsigned needs, DrawingParams& params,
                                        RenderState& state, const PassInputs& inputs,
                                        Random& random) {
  const PassTableSet::Counter c1 = tables.Step(0, state.C1, params.Increment1);
  const PassTableSet::Counter c2 = tables.Step(1, state.C2, params.Increment2);

  state.C1 = c1.value;
  state.C2 = c2.value;

  formula::PairTrig counterTrig;
  if (needs != 0) {
    counterTrig.first =
        tables.TrigOf(c1, (needs & formula::kSin1) != 0, (needs & formula::kCos1) != 0);
    counterTrig.second =
        tables.TrigOf(c2, (needs & formula::kSin2) != 0, (needs & formula::kCos2) != 0);
  }
  formula::PositionsWith(counterTrig, inputs.xEntry, inputs.yEntry, c1.value, inputs.canvasWidth,
                         inputs.canvasHeight, params.ValueX, params.ValueY);

  if (!inputs.customColours) {
    if (inputs.schemeEntry == 3) {
      // formula::Scheme's scheme 3, kept in the tables.
      params.PointColor = tables.Scheme3Of(c1, params.ValueX, params.ValueY);
    } else if (inputs.schemeEntry != 0) {
      params.PointColor = formula::Scheme(inputs.schemeEntry, params.ValueX, params.ValueY, random);
    }
  } else {
    ApplyChannels(inputs, params);
    params.PointColor = static_cast<float>(ComposeColour(params.Red, params.Green, params.Blue));
  }

  state.PointX =
      PlaceOnAxis(inputs.deviationX, random, params.ZoomX, params.ValueX, params.CenterX);
  state.PointY =
      PlaceOnAxis(inputs.deviationY, random, params.ZoomY, params.ValueY, params.CenterY);

  return {state.PointX, state.PointY, ToInt32(static_cast<double>(params.PointColor))};
}

#undef KRESMAR_ALWAYS_INLINE

// Shared tables as a pass reads them: the set, and where this thread's
// counters stood.
class SharedReader {
 public:
  SharedReader(const SharedTableSet& set, TableCursor& cursor) : set_(set), cursor_(cursor) {}
  PassTableSet::Counter Step(int which, float counter, float increment) {
    return set_.Step(cursor_, which, counter, increment);
  }
  formula::SinCos TrigOf(PassTableSet::Counter counter, bool wantSin, bool wantCos) const {
    return set_.TrigOf(counter, wantSin, wantCos);
  }
  float Scheme3Of(PassTableSet::Counter c1, float x, float y) const {
    return set_.Scheme3Of(c1, x, y);
  }

 private:
  const SharedTableSet& set_;
  TableCursor& cursor_;
};

}  // namespace

SharedPassTables::SharedPassTables(const PassInputs& inputs, const DrawingParams& start,
                                   const RenderState& startState, std::uint64_t passes) {
  const float counters[2] = {startState.C1, startState.C2};
  const float increment[2] = {start.Increment1, start.Increment2};
  set_ = std::make_unique<SharedTableSet>(counters, increment, CounterNeeds(inputs) != 0);
  if (!inputs.customColours && inputs.schemeEntry == 3) {
    // Scheme 3's components as the passes of C1's first turn leave them
    // (its values come back with C1): those passes run once here, without
    // scatter, which the components do not depend on.
    PassInputs fill = inputs;
    fill.deviationX = fill.deviationY = 0;
    PassTableSet tables;
    tables.AllocateNow(false, true);
    DrawingParams params = start;
    RenderState state = startState;
    Random random(0);
    const unsigned needs = CounterNeeds(fill);
    const std::uint64_t turn = std::min<std::uint64_t>(passes, set_->OrbitPasses(0));
    for (std::uint64_t i = 0; i < turn; ++i) Pass(tables, needs, params, state, fill, random);
    set_->TakeScheme3(tables);
  }
}

SharedPassTables::~SharedPassTables() = default;

PlottedPoint RenderPass(PassTables& tables, DrawingParams& params, RenderState& state,
                        const PassInputs& inputs, Random& random) {
  // The window runs its passes between Qt's own drawing.
  ClearUpperVectorHalves();
  return Pass(tables.Set(), CounterNeeds(inputs), params, state, inputs, random);
}

void RenderPasses(PassTables& tables, DrawingParams& params, RenderState& state,
                  const PassInputs& inputs, Random& random, PlottedPoint* points,
                  std::size_t count) {
  ClearUpperVectorHalves();
  // A local copy of the inputs, against aliasing: `inputs` could alias
  // `params`, `state` or `points` for all the compiler knows, so every
  // write of a pass would make it load them again; the copy's fields are
  // loop-invariant, and it can keep them in registers.
  const PassInputs fixed = inputs;
  const unsigned needs = CounterNeeds(fixed);
  PassTableSet& set = tables.Set();
  for (std::size_t i = 0; i < count; ++i)
    points[i] = Pass(set, needs, params, state, fixed, random);
}

void RenderPasses(const SharedPassTables& tables, TableCursor& cursor, DrawingParams& params,
                  RenderState& state, const PassInputs& inputs, Random& random,
                  PlottedPoint* points, std::size_t count) {
  ClearUpperVectorHalves();
  // As above: the inputs copied against aliasing.
  const PassInputs fixed = inputs;
  const unsigned needs = CounterNeeds(fixed);
  // The cursor on this thread's stack while the passes run: written on
  // every pass, it stays in this core's cache and out of anyone else's.
  TableCursor local = cursor;
  SharedReader reader(tables.Set(), local);
  for (std::size_t i = 0; i < count; ++i)
    points[i] = Pass(reader, needs, params, state, fixed, random);
  cursor = local;
}

std::string StatusText(float pointX, float pointY, std::string_view decimalSeparator) {
  std::string text = "Bod X = ";
  text += SingleToText(ToSingle(IntPart(pointX)), decimalSeparator);
  text += "   Bod Y = ";
  text += SingleToText(ToSingle(IntPart(pointY)), decimalSeparator);
  return text;
}

}  // namespace kresmar
