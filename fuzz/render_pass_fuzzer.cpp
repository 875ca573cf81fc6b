// libFuzzer target: runs the render loop's passes on arbitrary box texts and
// parameters, the way the main window drives the engine, and aborts when a
// result is not a finite float, a colour leaves 0..16777215, a counter
// leaves 0..360, a shown number is not what it should be, or a pass is not
// bit for bit the same as the plain evaluation of tests/support (every box
// text matched and every sine and cosine taken on its own, every pass), or
// when the same passes run in blocks give other points or another state.
//
// Input layout (short inputs are padded with zero bytes):
//   bytes 0-1   number of passes, little-endian: 1 + (n + 299) % 400, so
//               zero bytes give 300 passes
//   byte  2     bit 0: custom colours (Check1) in the first phase,
//               bit 1: in the second phase, bits 2-3: decimal separator
//               for the shown texts (".", ",", U+066B, or none)
//   byte  3     where the second phase starts: at passes * ((b + 128) % 256) / 256
//   bytes 4-11  seed of the random sequence
//   bytes 12-43 eight floats, each XORed bitwise with its default so that
//               zero bytes give the defaults: Increment1 (0.01), Increment2
//               (0.8), ZoomX (100), ZoomY (100), CenterX (320), CenterY (240),
//               canvas width (640), canvas height (480)
//   the rest    up to sixteen texts separated by NUL bytes: Combo1..Combo8
//               of the first phase, then Combo1..Combo8 of the second.
//               A first-phase text that is missing is the box's default; a
//               second-phase text that is missing stays as in the first.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/drawing_params.h"
#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/render_pass.h"
#include "fuzz_support.h"
#include "support/reference_pass.h"

namespace kresmar::fuzz {
const char* const kTargetName = "render_pass_fuzzer";
}  // namespace kresmar::fuzz

namespace {

using namespace kresmar;
using fuzz::Check;
using fuzz::Fail;
using fuzz::ReadFloatXor;

constexpr std::size_t kHeaderSize = 44;
constexpr int kBoxes = 8;

void CheckFinite(float value, const char* what) { Check(std::isfinite(value), what, value); }

void CheckSameBits(float fast, float plain, const char* what) {
  std::uint32_t fastBits = 0;
  std::uint32_t plainBits = 0;
  std::memcpy(&fastBits, &fast, 4);
  std::memcpy(&plainBits, &plain, 4);
  if (fastBits != plainBits) {
    std::fprintf(stderr, "render_pass_fuzzer: %s: %.9g (0x%08x), plain evaluation %.9g (0x%08x)\n",
                 what, fast, fastBits, plain, plainBits);
    std::abort();
  }
}

void CheckColour(double value, const char* what) {
  Check(std::isfinite(value) && value >= 0 && value <= 16777215 && value == std::floor(value), what,
        value);
}

// What the window reads from its boxes for one pass.
PassInputs ReadBoxes(const std::string (&texts)[kBoxes], bool customColours, float canvasWidth,
                     float canvasHeight) {
  const PassInputs inputs = ReadPassInputs(texts, customColours, canvasWidth, canvasHeight);

  // An entry of its catalogue, or 0 for none.
  const auto inCatalogue = [](int entry, Catalogue catalogue) {
    return entry >= 0 && entry <= static_cast<int>(ListTexts(catalogue).size());
  };
  Check(inCatalogue(inputs.xEntry, Catalogue::XFormula), "X entry out of range", inputs.xEntry);
  Check(inCatalogue(inputs.yEntry, Catalogue::YFormula), "Y entry out of range", inputs.yEntry);
  Check(inCatalogue(inputs.schemeEntry, Catalogue::ColourScheme), "scheme entry out of range",
        inputs.schemeEntry);
  for (const ChannelChoice* channel : {&inputs.red, &inputs.green, &inputs.blue}) {
    Check(inCatalogue(channel->entry, Catalogue::Channel), "channel entry out of range",
          channel->entry);
    Check(!(channel->typed && channel->entry != 0), "channel both typed and selected");
    CheckFinite(channel->typedValue, "typed channel value not finite");
  }
  CheckFinite(inputs.deviationX, "deviation X not finite");
  CheckFinite(inputs.deviationY, "deviation Y not finite");
  return inputs;
}

// A shown number: an optional minus, digits with at most one separator, an
// optional exponent part, at most seven significant digits; with "." as the
// separator it reads back as the same number to seven digits.
void CheckShownNumber(float value, std::string_view separator) {
  const std::string text = SingleToText(value, separator);
  Check(!text.empty(), "SingleToText gave an empty text", value);
  Check(text.size() <= 16 + 2 * separator.size(), "SingleToText text too long", value);
  std::string_view rest = text;
  if (rest.front() == '-') rest.remove_prefix(1);
  std::string mantissaDigits;
  bool separatorSeen = false;
  while (!rest.empty() && rest.front() != 'E') {
    if (rest.front() >= '0' && rest.front() <= '9') {
      mantissaDigits.push_back(rest.front());
      rest.remove_prefix(1);
    } else if (!separator.empty() && !separatorSeen && rest.starts_with(separator)) {
      separatorSeen = true;
      rest.remove_prefix(separator.size());
    } else {
      Fail("SingleToText wrote an unexpected character", value);
    }
  }
  Check(!mantissaDigits.empty(), "SingleToText wrote no digit", value);
  if (!rest.empty()) {  // E, a sign, two or more digits
    Check(rest.size() >= 4 && (rest[1] == '+' || rest[1] == '-'),
          "SingleToText wrote a malformed exponent", value);
    for (const char c : rest.substr(2)) {
      Check(c >= '0' && c <= '9', "SingleToText wrote a malformed exponent", value);
    }
  }
  const std::size_t firstNonZero = mantissaDigits.find_first_not_of('0');
  const std::size_t significant =
      firstNonZero == std::string::npos ? 1 : mantissaDigits.size() - firstNonZero;
  Check(significant <= 7, "SingleToText wrote more than seven significant digits", value);

  if (separator == "." && std::isfinite(value)) {
    const double v = value;
    const double back = TextToNumber(text);
    // Half a unit of the seventh digit is at most 5e-7 of the value.
    Check(std::fabs(back - v) <= std::fabs(v) * 6e-7, "SingleToText does not read back", value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeaderSize] = {};
  std::memcpy(header, data, size < kHeaderSize ? size : kHeaderSize);

  const unsigned passCode = header[0] | (header[1] << 8);
  const int passes = 1 + static_cast<int>((passCode + 299) % 400);
  const bool custom[2] = {(header[2] & 1) != 0, (header[2] & 2) != 0};
  static constexpr std::string_view kSeparators[] = {".", ",", "\xd9\xab", ""};
  const std::string_view separator = kSeparators[(header[2] >> 2) & 3];
  const int secondPhase = passes * ((header[3] + 128) % 256) / 256;
  std::uint64_t seed = 0;
  std::memcpy(&seed, header + 4, 8);

  DrawingParams params;
  params.Increment1 = ReadFloatXor(header + 12, kDefaultIncrement1);
  params.Increment2 = ReadFloatXor(header + 16, kDefaultIncrement2);
  params.ZoomX = ReadFloatXor(header + 20, 100);
  params.ZoomY = ReadFloatXor(header + 24, 100);
  params.CenterX = ReadFloatXor(header + 28, 320);
  params.CenterY = ReadFloatXor(header + 32, 240);
  const float canvasWidth = ReadFloatXor(header + 36, kDefaultPictureWidth);
  const float canvasHeight = ReadFloatXor(header + 40, kDefaultPictureHeight);

  std::string texts[2][kBoxes] = {
      {std::string(DefaultXText()), std::string(DefaultYText()), DefaultSchemeText(),
       std::string(kDefaultChannelText), std::string(kDefaultChannelText),
       std::string(kDefaultChannelText), std::string(kDefaultDeviationText),
       std::string(kDefaultDeviationText)},
      {},
  };
  {
    std::size_t pos = kHeaderSize;
    int index = 0;
    while (pos < size && index < 2 * kBoxes) {
      const void* end = std::memchr(data + pos, 0, size - pos);
      const std::size_t stop =
          end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data) : size;
      const std::string text(reinterpret_cast<const char*>(data + pos), stop - pos);
      if (index < kBoxes) {
        texts[0][index] = text;
      } else {
        // Second-phase texts start out as the first phase's (filled below).
        texts[1][index - kBoxes] = text;
      }
      ++index;
      pos = stop + 1;
    }
    for (int i = 0; i < kBoxes; ++i) {
      if (index <= kBoxes + i) texts[1][i] = texts[0][i];
    }
  }

  const PassInputs phaseInputs[2] = {
      ReadBoxes(texts[0], custom[0], canvasWidth, canvasHeight),
      ReadBoxes(texts[1], custom[1], canvasWidth, canvasHeight),
  };

  test::reference::Boxes plainBoxes[2];
  for (int phase = 0; phase < 2; ++phase) {
    for (int i = 0; i < kBoxes; ++i) plainBoxes[phase].combo[i] = texts[phase][i];
    plainBoxes[phase].customColours = custom[phase];
    plainBoxes[phase].canvasWidth = canvasWidth;
    plainBoxes[phase].canvasHeight = canvasHeight;
  }

  // The passes again in blocks, as the renderer runs them, from the same
  // start.
  DrawingParams blockParams = params;
  RenderState blockState;
  Random blockRandom(seed);
  // Each input has tables of its own, so that no input depends on those
  // before it.
  PassTables tables;
  PassTables blockTables;

  RenderState state;
  Random random(seed);
  std::vector<PlottedPoint> points;
  DrawingParams plainParams = params;
  RenderState plainState = state;
  Random plainRandom(seed);
  for (int pass = 0; pass < passes; ++pass) {
    const int phase = pass < secondPhase ? 0 : 1;
    const PassInputs& inputs = phaseInputs[phase];
    const PlottedPoint point = RenderPass(tables, params, state, inputs, random);
    points.push_back(point);

    const PlottedPoint plain =
        test::reference::Pass(plainParams, plainState, plainBoxes[phase], plainRandom);
    CheckSameBits(point.x, plain.x, "plotted X differs from the plain evaluation");
    CheckSameBits(point.y, plain.y, "plotted Y differs from the plain evaluation");
    Check(point.colour == plain.colour, "colour differs from the plain evaluation", point.colour);
    CheckSameBits(state.C1, plainState.C1, "C1 differs from the plain evaluation");
    CheckSameBits(state.C2, plainState.C2, "C2 differs from the plain evaluation");
    CheckSameBits(params.ValueX, plainParams.ValueX, "ValueX differs from the plain evaluation");
    CheckSameBits(params.ValueY, plainParams.ValueY, "ValueY differs from the plain evaluation");
    CheckSameBits(params.Red, plainParams.Red, "Red differs from the plain evaluation");
    CheckSameBits(params.Green, plainParams.Green, "Green differs from the plain evaluation");
    CheckSameBits(params.Blue, plainParams.Blue, "Blue differs from the plain evaluation");
    CheckSameBits(params.PointColor, plainParams.PointColor,
                  "PointColor differs from the plain evaluation");

    CheckFinite(point.x, "plotted X not finite");
    CheckFinite(point.y, "plotted Y not finite");
    Check(point.x == state.PointX, "plotted X differs from PointX", point.x);
    Check(point.y == state.PointY, "plotted Y differs from PointY", point.y);
    CheckColour(point.colour, "plotted colour out of range");
    CheckColour(params.PointColor, "PointColor out of range");
    Check(static_cast<double>(point.colour) == static_cast<double>(params.PointColor),
          "plotted colour differs from PointColor", point.colour);

    CheckFinite(state.C1, "C1 not finite");
    CheckFinite(state.C2, "C2 not finite");
    // Whatever the increments, the counters stay within one turn.
    Check(state.C1 >= 0 && state.C1 < 360, "C1 outside 0..360", state.C1);
    Check(state.C2 >= 0 && state.C2 < 360, "C2 outside 0..360", state.C2);
    CheckFinite(params.ValueX, "ValueX not finite");
    CheckFinite(params.ValueY, "ValueY not finite");
    CheckFinite(params.Red, "Red not finite");
    CheckFinite(params.Green, "Green not finite");
    CheckFinite(params.Blue, "Blue not finite");

    const std::string status = StatusText(point.x, point.y, separator);
    Check(status.rfind("Bod X = ", 0) == 0, "status text does not start with \"Bod X = \"");
    Check(status.find("   Bod Y = ") != std::string::npos, "status text has no \"   Bod Y = \"");
    Check(status.size() <= 64, "status text too long", static_cast<double>(status.size()));

    // The window shows these numbers too (zoom labels, centre boxes, the
    // picture size); check a few per pass to keep the run fast.
    if (pass % 16 == 0) {
      CheckShownNumber(point.x, separator);
      CheckShownNumber(point.y, separator);
      CheckShownNumber(params.ValueX, ".");
      CheckShownNumber(params.ValueY, ".");
      CheckShownNumber(state.C1, ".");
    }
  }
  const double nextNumber = random.Next();
  Check(nextNumber == plainRandom.Next(), "random numbers drawn differ from the plain evaluation");

  // Blocks of up to seven passes, which the start of the second phase cuts.
  const int blockSize = 1 + static_cast<int>(seed % 7);
  std::vector<PlottedPoint> blockPoints(static_cast<std::size_t>(blockSize));
  for (int first = 0; first < passes;) {
    const int phase = first < secondPhase ? 0 : 1;
    const int phaseEnd = phase == 0 ? secondPhase : passes;
    const int count = std::min(blockSize, phaseEnd - first);
    RenderPasses(blockTables, blockParams, blockState, phaseInputs[phase], blockRandom,
                 blockPoints.data(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const PlottedPoint& inBlock = blockPoints[static_cast<std::size_t>(i)];
      const PlottedPoint& single = points[static_cast<std::size_t>(first + i)];
      CheckSameBits(inBlock.x, single.x, "X of a pass in a block differs");
      CheckSameBits(inBlock.y, single.y, "Y of a pass in a block differs");
      Check(inBlock.colour == single.colour, "colour of a pass in a block differs", inBlock.colour);
    }
    first += count;
  }
  CheckSameBits(blockState.C1, state.C1, "C1 after passes in blocks differs");
  CheckSameBits(blockState.C2, state.C2, "C2 after passes in blocks differs");
  for (const auto field :
       {&DrawingParams::ValueX, &DrawingParams::ValueY, &DrawingParams::Red, &DrawingParams::Green,
        &DrawingParams::Blue, &DrawingParams::PointColor}) {
    CheckSameBits(blockParams.*field, params.*field, "a value after passes in blocks differs");
  }
  Check(blockRandom.Next() == nextNumber,
        "random numbers drawn in blocks differ from those drawn pass by pass");
  // The raw parameters may be anything, NaN and infinities included.
  for (const float value : {params.Increment1, params.Increment2, params.ZoomX, params.ZoomY,
                            params.CenterX, params.CenterY, canvasWidth, canvasHeight}) {
    CheckShownNumber(value, separator);
    CheckShownNumber(value, ".");
  }
  return 0;
}
