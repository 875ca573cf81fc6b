// The engine's pass against the plain evaluation of tests/support: every
// formula, scheme and channel entry, typed channel values and texts that
// select nothing, with counters, values and parameters from zero and
// denormals up to the largest floats, infinities and NaN. Every result
// must be the same bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/pass_tables.h"
#include "engine/render_pass.h"
#include "support/formula_evaluate.h"
#include "support/reference_pass.h"
#include "support/start_up_state.h"

namespace kresmar {
namespace {

namespace ref = test::reference;
using test::EvaluateChannel;
using test::EvaluatePositions;
using test::EvaluateScheme;
using test::EvaluateX;
using test::EvaluateY;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDenorm = std::numeric_limits<float>::denorm_min();

// Counters, values and sizes: zero, tiny, ordinary, near the poles of the
// tangent, huge and not finite.
const float kValues[] = {0.0f,    -0.0f,    kDenorm, -kDenorm, 1e-40f,      FLT_MIN,  1e-30f,
                         0.01f,   0.8f,     1.0f,    -1.0f,    1.5707964f,  3.14159f, 4.712389f,
                         100.0f,  359.999f, 360.0f,  -359.99f, 16777216.0f, 1e15f,    1e30f,
                         FLT_MAX, -FLT_MAX, kInf,    -kInf,    kNaN};

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The float fields of the parameters and the render state, bit for bit.
void ExpectSameState(const DrawingParams& fast, const DrawingParams& plain,
                     const RenderState& fastState, const RenderState& plainState,
                     const std::string& where) {
  const float DrawingParams::*fields[] = {&DrawingParams::ValueX, &DrawingParams::ValueY,
                                          &DrawingParams::Red,    &DrawingParams::Green,
                                          &DrawingParams::Blue,   &DrawingParams::PointColor};
  const char* names[] = {"ValueX", "ValueY", "Red", "Green", "Blue", "PointColor"};
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(Bits(fast.*fields[i]), Bits(plain.*fields[i]))
        << names[i] << " " << fast.*fields[i] << " vs " << plain.*fields[i] << " at " << where;
  }
  ASSERT_EQ(Bits(fastState.C1), Bits(plainState.C1)) << "C1 at " << where;
  ASSERT_EQ(Bits(fastState.C2), Bits(plainState.C2)) << "C2 at " << where;
  ASSERT_EQ(Bits(fastState.PointX), Bits(plainState.PointX)) << "PointX at " << where;
  ASSERT_EQ(Bits(fastState.PointY), Bits(plainState.PointY)) << "PointY at " << where;
}

std::string Describe(const ref::Boxes& boxes) {
  std::string text;
  for (const std::string& combo : boxes.combo) text += "[" + combo + "] ";
  text += boxes.customColours ? "custom" : "scheme";
  return text;
}

// The window's reading of the boxes.
PassInputs InputsOf(const ref::Boxes& boxes) {
  return ReadPassInputs(boxes.combo, boxes.customColours, boxes.canvasWidth, boxes.canvasHeight);
}

// Both ways of a pass side by side, from the same start.
struct BothWays {
  DrawingParams fastParams, plainParams;
  RenderState fastState, plainState;
  Random fastRandom, plainRandom;
  PassTables fastTables;

  BothWays(const DrawingParams& params, const RenderState& state, std::uint64_t seed)
      : fastParams(params),
        plainParams(params),
        fastState(state),
        plainState(state),
        fastRandom(seed),
        plainRandom(seed) {}

  // Runs `passes` passes both ways and compares every result after each
  // pass, the random sequences included.
  void Run(const ref::Boxes& boxes, int passes) {
    const PassInputs inputs = InputsOf(boxes);
    for (int pass = 0; pass < passes; ++pass) {
      const PlottedPoint fast = RenderPass(fastTables, fastParams, fastState, inputs, fastRandom);
      const PlottedPoint plain = ref::Pass(plainParams, plainState, boxes, plainRandom);
      const std::string where = Describe(boxes) + " pass " + std::to_string(pass);
      ASSERT_EQ(Bits(fast.x), Bits(plain.x)) << where;
      ASSERT_EQ(Bits(fast.y), Bits(plain.y)) << where;
      ASSERT_EQ(fast.colour, plain.colour) << where;
      ExpectSameState(fastParams, plainParams, fastState, plainState, where);
      if (::testing::Test::HasFatalFailure()) return;
      ASSERT_EQ(fastRandom.Next(), plainRandom.Next()) << "random numbers drawn at " << where;
    }
  }

  // The same with the fast side run `block` passes at a time by
  // RenderPasses: its points one by one, and the state and the random
  // sequence after each block.
  void RunInBlocks(const ref::Boxes& boxes, int passes, int block) {
    const PassInputs inputs = InputsOf(boxes);
    std::vector<PlottedPoint> points(static_cast<std::size_t>(block));
    for (int first = 0; first < passes; first += block) {
      const int count = std::min(block, passes - first);
      RenderPasses(fastTables, fastParams, fastState, inputs, fastRandom, points.data(),
                   static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) {
        const PlottedPoint& fast = points[static_cast<std::size_t>(i)];
        const PlottedPoint plain = ref::Pass(plainParams, plainState, boxes, plainRandom);
        const std::string where = Describe(boxes) + " pass " + std::to_string(first + i);
        ASSERT_EQ(Bits(fast.x), Bits(plain.x)) << where;
        ASSERT_EQ(Bits(fast.y), Bits(plain.y)) << where;
        ASSERT_EQ(fast.colour, plain.colour) << where;
      }
      const std::string where = Describe(boxes) + " after pass " + std::to_string(first + count);
      ExpectSameState(fastParams, plainParams, fastState, plainState, where);
      if (::testing::Test::HasFatalFailure()) return;
      ASSERT_EQ(fastRandom.Next(), plainRandom.Next()) << "random numbers drawn " << where;
    }
  }
};

// `passes` passes both ways; with a `block`, the fast side's in blocks.
void ExpectSamePasses(const DrawingParams& params, const RenderState& state,
                      const ref::Boxes& boxes, std::uint64_t seed, int passes, int block = 0) {
  BothWays both(params, state, seed);
  if (block == 0) {
    both.Run(boxes, passes);
  } else {
    both.RunInBlocks(boxes, passes, block);
  }
}

// Texts for each box: every list entry and texts that select nothing.
std::vector<std::string> TextsOf(Catalogue catalogue) {
  std::vector<std::string> texts;
  for (const std::string_view text : ListTexts(catalogue)) texts.emplace_back(text);
  texts.push_back("x");
  texts.push_back(catalogue == Catalogue::Channel ? "8 - x" : "9 ");
  return texts;
}

// Channel texts: the entries, typed values of every kind, and none.
std::vector<std::string> ChannelTexts() {
  std::vector<std::string> texts = TextsOf(Catalogue::Channel);
  for (const char* typed : {"300", "2.5", "3.5", "-9", "", "&H7", "9E9", "1E-", "1D3"}) {
    texts.push_back(typed);
  }
  return texts;
}

// The number of entries in a catalogue.
int EntriesOf(Catalogue catalogue) { return static_cast<int>(ListTexts(catalogue).size()); }

// An entry's name in a test's name: its number, or None for 0.
std::string EntryName(int entry) { return entry == 0 ? "None" : std::to_string(entry); }

// An X and a Y formula entry, 0 for none.
struct EntryPair {
  int x, y;
};

void PrintTo(const EntryPair& pair, std::ostream* out) {
  *out << "X " << EntryName(pair.x) << ", Y " << EntryName(pair.y);
}

std::string PairName(const ::testing::TestParamInfo<EntryPair>& info) {
  return "X" + EntryName(info.param.x) + "_Y" + EntryName(info.param.y);
}

// Every pair of X and Y entries, none included.
std::vector<EntryPair> EveryEntryPair() {
  std::vector<EntryPair> pairs;
  for (int x = 0; x <= EntriesOf(Catalogue::XFormula); ++x) {
    for (int y = 0; y <= EntriesOf(Catalogue::YFormula); ++y) pairs.push_back({x, y});
  }
  return pairs;
}

// The position formulas of an X and a Y entry for every pair of counters and
// every canvas size.
class Positions : public ::testing::TestWithParam<EntryPair> {};

TEST_P(Positions, EveryValue) {
  const auto [x, y] = GetParam();
  const float sizes[] = {640, 0, -1, kDenorm, 1e30f, FLT_MAX, kInf, -kInf, kNaN};
  for (const float c1 : kValues) {
    for (const float c2 : kValues) {
      for (const float size : sizes) {
        float fastX = 12.5f, fastY = -7.25f;
        float plainX = 12.5f, plainY = -7.25f;
        EvaluatePositions(x, y, c1, c2, size, size * 0.75f, fastX, fastY);
        ref::Position(x, false, c1, c2, size, plainX);
        ref::Position(y, true, c1, c2, size * 0.75f, plainY);
        ASSERT_EQ(Bits(fastX), Bits(plainX)) << x << " " << c1 << " " << c2 << " " << size;
        ASSERT_EQ(Bits(fastY), Bits(plainY)) << y << " " << c1 << " " << c2 << " " << size;
        if (x != 0) {
          ASSERT_EQ(Bits(EvaluateX(x, c1, c2, size)), Bits(plainX)) << x << " " << c1;
        }
        if (y != 0) {
          ASSERT_EQ(Bits(EvaluateY(y, c1, c2, size * 0.75f)), Bits(plainY)) << y << " " << c1;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReferencePass, Positions, ::testing::ValuesIn(EveryEntryPair()), PairName);

// Every entry (1 first) of a catalogue.
std::vector<int> EveryEntryOf(Catalogue catalogue) {
  std::vector<int> entries;
  for (int entry = 1; entry <= EntriesOf(catalogue); ++entry) entries.push_back(entry);
  return entries;
}

std::string EntryParamName(const ::testing::TestParamInfo<int>& info) {
  return EntryName(info.param);
}

// A colour scheme of every pair of values, with the random numbers it draws.
class Schemes : public ::testing::TestWithParam<int> {};

TEST_P(Schemes, EveryValue) {
  const int entry = GetParam();
  for (const float valueX : kValues) {
    for (const float valueY : kValues) {
      Random fastRandom(entry), plainRandom(entry);
      float plain = -1;
      ASSERT_TRUE(ref::Scheme(entry, valueX, valueY, plainRandom, plain));
      ASSERT_EQ(Bits(EvaluateScheme(entry, valueX, valueY, fastRandom)), Bits(plain))
          << "scheme " << entry << " " << valueX << " " << valueY;
      ASSERT_EQ(fastRandom.Next(), plainRandom.Next()) << "scheme " << entry;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReferencePass, Schemes,
                         ::testing::ValuesIn(EveryEntryOf(Catalogue::ColourScheme)),
                         EntryParamName);

// A channel algorithm of every pair of values.
class Channels : public ::testing::TestWithParam<int> {};

TEST_P(Channels, EveryValue) {
  const int entry = GetParam();
  for (const float valueX : kValues) {
    for (const float valueY : kValues) {
      float plain = -1;
      ASSERT_TRUE(ref::ChannelEntry(entry, valueX, valueY, plain));
      ASSERT_EQ(Bits(EvaluateChannel(entry, valueX, valueY)), Bits(plain))
          << "channel " << entry << " " << valueX << " " << valueY;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReferencePass, Channels,
                         ::testing::ValuesIn(EveryEntryOf(Catalogue::Channel)), EntryParamName);

// Every value a counter can hold (the multiples of 0.001 below 360) through
// the formulas that take the sine and the cosine of the same counter, and
// through the channels that take both of the same value.
class CounterValues : public ::testing::TestWithParam<EntryPair> {};

TEST_P(CounterValues, EveryOne) {
  const auto [x, y] = GetParam();
  for (int k = 0; k < 360000; ++k) {
    const float c = ToSingle(k / 1000.0);
    const float other = ToSingle((359999 - k) / 1000.0);
    float fastX = 0, fastY = 0, plainX = 0, plainY = 0;
    EvaluatePositions(x, y, c, other, 640, 480, fastX, fastY);
    ref::Position(x, false, c, other, 640, plainX);
    ref::Position(y, true, c, other, 480, plainY);
    ASSERT_EQ(Bits(fastX), Bits(plainX)) << x << " at " << c;
    ASSERT_EQ(Bits(fastY), Bits(plainY)) << y << " at " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(ReferencePass, CounterValues,
                         ::testing::Values(EntryPair{7, 7}, EntryPair{2, 1}, EntryPair{5, 4},
                                           EntryPair{3, 6}),
                         PairName);

TEST(ReferencePass, ChannelsOfEveryCounterValue) {
  PassTables tables;
  for (int k = 0; k < 360000; ++k) {
    const float c = ToSingle(k / 1000.0);
    const float other = ToSingle((359999 - k) / 1000.0);
    DrawingParams fastParams, plainParams;
    fastParams.ValueX = plainParams.ValueX = c;
    fastParams.ValueY = plainParams.ValueY = other;
    RenderState fastState, plainState;
    ref::Boxes boxes;
    boxes.combo[0] = boxes.combo[1] = "x";
    boxes.combo[3] = "4 - Abs(Sin(X))*255";
    boxes.combo[4] = "6 - Abs(Cos(X))*255";
    boxes.combo[5] = "7 - Abs(Cos(Y))*255";
    boxes.combo[6] = boxes.combo[7] = "0";
    boxes.customColours = true;
    Random fastRandom(k), plainRandom(k);
    RenderPass(tables, fastParams, fastState, InputsOf(boxes), fastRandom);
    ref::Pass(plainParams, plainState, boxes, plainRandom);
    ExpectSameState(fastParams, plainParams, fastState, plainState,
                    "channels at " + std::to_string(c));
    if (HasFatalFailure()) return;
  }
}

// Where a pass starts from: the start-up state and states with odd
// counters, increments, values, zoom, centre and canvas sizes.
struct Start {
  const char* name;  // a test's name
  void (*apply)(DrawingParams&, RenderState&, ref::Boxes&);
};

const Start kStarts[] = {
    {"StartUp", [](DrawingParams&, RenderState&, ref::Boxes&) {}},
    {"NearTheTopOfTheTurn",
     [](DrawingParams&, RenderState& s, ref::Boxes&) {
       s.C1 = 359.99f;
       s.C2 = 359.5f;
     }},
    {"NearTheTangentsPole",
     [](DrawingParams& p, RenderState& s, ref::Boxes&) {
       s.C1 = 1.57f;
       p.Increment1 = 0.001f;
     }},
    {"NegativeAndTinyIncrements",
     [](DrawingParams& p, RenderState&, ref::Boxes&) {
       p.Increment1 = -0.0005f;
       p.Increment2 = kDenorm;
     }},
    {"HugeAndNonFiniteIncrements",
     [](DrawingParams& p, RenderState& s, ref::Boxes&) {
       p.Increment1 = FLT_MAX;
       p.Increment2 = kNaN;
       s.C1 = -kInf;
       s.C2 = kNaN;
     }},
    {"InfiniteAndNaNValuesLeftOver",
     [](DrawingParams& p, RenderState&, ref::Boxes&) {
       p.ValueX = kInf;
       p.ValueY = kNaN;
       p.Red = -kInf;
       p.Green = kNaN;
       p.Blue = 1e30f;
       p.PointColor = 3e7f;
     }},
    {"HugeAndDenormalValuesLeftOver",
     [](DrawingParams& p, RenderState&, ref::Boxes&) {
       p.ValueX = -FLT_MAX;
       p.ValueY = -kDenorm;
       p.Red = 255.5f;
       p.Green = -0.0f;
       p.Blue = 32767.5f;
       p.PointColor = -kInf;
     }},
    {"ZoomAndCentreNotFinite",
     [](DrawingParams& p, RenderState&, ref::Boxes&) {
       p.ZoomX = kInf;
       p.ZoomY = -0.0f;
       p.CenterX = kNaN;
       p.CenterY = -FLT_MAX;
     }},
    {"OddCanvasSizesLargeScatter",
     [](DrawingParams&, RenderState&, ref::Boxes& b) {
       b.canvasWidth = kInf;
       b.canvasHeight = kDenorm;
       b.combo[6] = "1E39";
       b.combo[7] = "-10";
     }},
    {"ScatterZeroCentreNegativeZero",
     [](DrawingParams& p, RenderState&, ref::Boxes& b) {
       p.ZoomX = p.ZoomY = 0;
       p.CenterX = -0.0f;
       p.CenterY = 0;
       b.combo[6] = "-0";
       b.combo[7] = "100";
     }},
};

ref::Boxes StartUpBoxes() {
  ref::Boxes boxes;
  boxes.combo[0] = DefaultXText();
  boxes.combo[1] = DefaultYText();
  boxes.combo[2] = DefaultSchemeText();
  boxes.combo[3] = boxes.combo[4] = boxes.combo[5] = kDefaultChannelText;
  boxes.combo[6] = boxes.combo[7] = kDefaultDeviationText;
  boxes.canvasWidth = 640;
  boxes.canvasHeight = 480;
  return boxes;
}

// Passes from `start` with the boxes as `edit` sets them.
template <typename Edit>
void ExpectSameFrom(const Start& start, std::uint64_t seed, int passes, Edit edit, int block = 0) {
  DrawingParams params;
  PassInputs unused;
  test::StartUpState(params, unused);
  RenderState state;
  ref::Boxes boxes = StartUpBoxes();
  start.apply(params, state, boxes);
  edit(boxes);
  SCOPED_TRACE(start.name);
  ExpectSamePasses(params, state, boxes, seed, passes, block);
}

void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

std::string StartName(const ::testing::TestParamInfo<Start>& info) { return info.param.name; }

// Passes from each start.
class FromStart : public ::testing::TestWithParam<Start> {};

// Every X, Y and scheme text with both colour modes, a few channel boxes,
// three passes each.
TEST_P(FromStart, WholePassesOfEveryFormulaAndScheme) {
  const auto xTexts = TextsOf(Catalogue::XFormula);
  const auto yTexts = TextsOf(Catalogue::YFormula);
  auto schemeTexts = TextsOf(Catalogue::ColourScheme);
  schemeTexts.push_back(DefaultSchemeText());
  const char* channelTriples[][3] = {
      {"3 - 255", "3 - 255", "3 - 255"},
      {"4 - Abs(Sin(X))*255", "5 - Abs(Sin(Y))*255", "7 - Abs(Cos(Y))*255"},
      {"6 - Abs(Cos(X))*255", "4 - Abs(Sin(X))*255", "6 - Abs(Cos(X))*255"},
      {"300", "2.5", "8 - x"},
  };
  for (const auto& x : xTexts) {
    for (const auto& y : yTexts) {
      for (const auto& scheme : schemeTexts) {
        for (const bool custom : {false, true}) {
          for (const auto& triple : channelTriples) {
            if (!custom && &triple != &channelTriples[0]) continue;
            ExpectSameFrom(GetParam(), 7, 3, [&](ref::Boxes& boxes) {
              boxes.combo[0] = x;
              boxes.combo[1] = y;
              boxes.combo[2] = scheme;
              for (int i = 0; i < 3; ++i) boxes.combo[3 + i] = triple[i];
              boxes.customColours = custom;
            });
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// Passes run in blocks take what does not change from pass to pass once
// for the block: every X, Y and scheme text, scheme colours and two sets of
// custom ones, in blocks of 4, 4 and 1 passes.
TEST_P(FromStart, PassesInBlocksOfEveryFormulaAndScheme) {
  const auto xTexts = TextsOf(Catalogue::XFormula);
  const auto yTexts = TextsOf(Catalogue::YFormula);
  const auto schemeTexts = TextsOf(Catalogue::ColourScheme);
  const char* channelTriples[][3] = {
      {"4 - Abs(Sin(X))*255", "5 - Abs(Sin(Y))*255", "7 - Abs(Cos(Y))*255"},
      {"300", "2.5", "8 - x"},
  };
  for (const auto& x : xTexts) {
    for (const auto& y : yTexts) {
      for (const auto& scheme : schemeTexts) {
        for (int colours = 0; colours < 3; ++colours) {
          ExpectSameFrom(
              GetParam(), 9, 9,
              [&](ref::Boxes& boxes) {
                boxes.combo[0] = x;
                boxes.combo[1] = y;
                boxes.combo[2] = scheme;
                boxes.customColours = colours > 0;
                if (colours > 0) {
                  for (int i = 0; i < 3; ++i) boxes.combo[3 + i] = channelTriples[colours - 1][i];
                }
              },
              4);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// Every combination of the three channel boxes.
TEST_P(FromStart, WholePassesOfEveryChannelCombination) {
  const auto channels = ChannelTexts();
  for (const auto& red : channels) {
    for (const auto& green : channels) {
      for (const auto& blue : channels) {
        ExpectSameFrom(GetParam(), 11, 2, [&](ref::Boxes& boxes) {
          boxes.combo[3] = red;
          boxes.combo[4] = green;
          boxes.combo[5] = blue;
          boxes.customColours = true;
        });
        if (HasFatalFailure()) return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReferencePass, FromStart, ::testing::ValuesIn(kStarts), StartName);

// A figure drawn from the start-up state with the boxes as `edit` sets
// them, and the seed of its random sequence.
struct Figure {
  const char* name;  // a test's name
  std::uint64_t seed;
  void (*edit)(DrawingParams&, ref::Boxes&);
};

void PrintTo(const Figure& figure, std::ostream* out) { *out << figure.name; }

std::string FigureName(const ::testing::TestParamInfo<Figure>& info) { return info.param.name; }

// `passes` passes of `figure` both ways; with a `block`, the fast side's
// in blocks.
void ExpectSameFigure(const Figure& figure, int passes, int block = 0) {
  DrawingParams params;
  PassInputs unused;
  test::StartUpState(params, unused);
  ref::Boxes boxes = StartUpBoxes();
  figure.edit(params, boxes);
  ExpectSamePasses(params, RenderState{}, boxes, figure.seed, passes, block);
}

// The start-up figure, and one with scatter and scheme 4.
class Figures : public ::testing::TestWithParam<Figure> {};

// A long run over a whole turn of C1.
TEST_P(Figures, WholeTurn) { ExpectSameFigure(GetParam(), 36000); }

// The same with the fast side in blocks as the renderer runs them.
TEST_P(Figures, WholeTurnInBlocks) { ExpectSameFigure(GetParam(), 36000, 4096); }

INSTANTIATE_TEST_SUITE_P(ReferencePass, Figures,
                         ::testing::Values(Figure{"StartUp", 1, [](DrawingParams&, ref::Boxes&) {}},
                                           Figure{"ScatterAndScheme4", 2,
                                                  [](DrawingParams&, ref::Boxes& boxes) {
                                                    boxes.combo[2] =
                                                        ListTexts(Catalogue::ColourScheme)[3];
                                                    boxes.combo[6] = "10";
                                                    boxes.combo[7] = "100";
                                                  }}),
                         FigureName);

// Two whole turns through every value a counter can hold, so that the
// sines and cosines the pass keeps for the counters are made on the first
// turn and taken on the second: with increments of 0.001 and 0.007 both
// counters reach each of the 360000 values in 360000 passes.
class EveryCounterValueTwice : public ::testing::TestWithParam<Figure> {};

TEST_P(EveryCounterValueTwice, InWholePasses) { ExpectSameFigure(GetParam(), 2 * 360000); }

INSTANTIATE_TEST_SUITE_P(ReferencePass, EveryCounterValueTwice,
                         ::testing::Values(Figure{"DefaultXAndSinC1PlusSinC2", 3,
                                                  [](DrawingParams& params, ref::Boxes& boxes) {
                                                    params.Increment1 = 0.001f;
                                                    params.Increment2 = 0.007f;
                                                    boxes.combo[1] =
                                                        ListTexts(Catalogue::YFormula)[3];
                                                  }},
                                           Figure{"CosC2PlusAbsSinC1AndCosC1", 4,
                                                  [](DrawingParams& params, ref::Boxes& boxes) {
                                                    params.Increment1 = 0.001f;
                                                    params.Increment2 = 0.007f;
                                                    boxes.combo[0] =
                                                        ListTexts(Catalogue::XFormula)[4];
                                                    boxes.combo[1] =
                                                        ListTexts(Catalogue::YFormula)[1];
                                                  }}),
                         FigureName);

// The counters' steps are kept per increment: backwards over two whole
// turns, so that each step is made on the first and taken on the second;
// then increments that change every few hundred passes and come back to
// ones used before, whose steps must not be taken for another increment's;
// then counters put off the grid between passes.
TEST(ReferencePass, CounterStepsOfChangingIncrements) {
  DrawingParams params;
  PassInputs unused;
  test::StartUpState(params, unused);
  const ref::Boxes boxes = StartUpBoxes();
  params.Increment1 = -0.001f;
  params.Increment2 = -0.007f;
  ExpectSamePasses(params, RenderState{}, boxes, 5, 2 * 360000);
  if (HasFatalFailure()) return;

  BothWays both(params, RenderState{}, 6);
  const float increments[][2] = {{0.01f, 0.8f},       {-0.013f, 0.0005f},  {0.01f, -0.8f},
                                 {360.5f, 0.0004f},   {0.0015f, -0.0005f}, {-720.001f, 0.8f},
                                 {kDenorm, -FLT_MAX}, {0.01f, 0.0005f}};
  for (int round = 0; round < 3; ++round) {
    for (const auto& increment : increments) {
      both.fastParams.Increment1 = both.plainParams.Increment1 = increment[0];
      both.fastParams.Increment2 = both.plainParams.Increment2 = increment[1];
      SCOPED_TRACE("increments " + std::to_string(increment[0]) + " " +
                   std::to_string(increment[1]) + ", round " + std::to_string(round));
      both.Run(boxes, 300);
      if (HasFatalFailure()) return;
    }
  }
  // Both counters on the same indices with increments of their own, and
  // more new increments than the steps' generations hold, so that the kept
  // steps are cleared once on the way: a new increment on every second pass,
  // and the same two again and again.
  both.fastState.C1 = both.plainState.C1 = both.fastState.C2 = both.plainState.C2 = 0;
  for (int pass = 0; pass < 10000; ++pass) {
    const float increment1 = pass % 4 < 2 ? 0.01f : 0.02f;
    const float increment2 = 0.001f * static_cast<float>(1 + pass / 2 % 5000);
    both.fastParams.Increment1 = both.plainParams.Increment1 = increment1;
    both.fastParams.Increment2 = both.plainParams.Increment2 = increment2;
    both.Run(boxes, 1);
    if (HasFatalFailure()) return;
  }
  const float offGrid[][2] = {{12.3456789f, -0.0f}, {0.0005f, 359.9995f}, {-0.001f, kNaN}};
  for (const auto& counters : offGrid) {
    both.fastState.C1 = both.plainState.C1 = counters[0];
    both.fastState.C2 = both.plainState.C2 = counters[1];
    both.Run(boxes, 50);
    if (HasFatalFailure()) return;
  }
}

// Colour scheme 3's components are kept by C1's index, with their values:
// the start-up figure over two turns, where every place keeps its values; a
// new canvas size, which changes every value a place keeps; and the
// increments swapped, where C1 comes back to each place with other values
// every few passes.
TEST(ReferencePass, Scheme3OfFiguresThatRepeatOrNot) {
  DrawingParams params;
  PassInputs unused;
  test::StartUpState(params, unused);
  ref::Boxes boxes = StartUpBoxes();
  BothWays both(params, RenderState{}, 8);
  both.Run(boxes, 2 * 36000);
  if (HasFatalFailure()) return;
  boxes.canvasWidth = 1000;
  boxes.canvasHeight = 1;
  both.Run(boxes, 36000);
  if (HasFatalFailure()) return;
  both.fastParams.Increment1 = both.plainParams.Increment1 = 0.8f;
  both.fastParams.Increment2 = both.plainParams.Increment2 = 0.01f;
  both.Run(boxes, 2 * 36000);
}

}  // namespace
}  // namespace kresmar
