#include "engine/formulas.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/numbers.h"
#include "engine/text_utils.h"

namespace kresmar {

namespace {

constexpr std::string_view kXTexts[] = {
    "1 - Sin(C1)",
    "2 - Cos(C1)",
    "3 - Tan(C1)",
    "4 - Sin(C1) + Sin(C2)",
    "5 - Cos(C2) + abs(sin(c1))",
    "6 - Sqr(Abs(Sin(C1)))",
    "7 - ((Sin(C1) * ((Výška / 4) - (Sin(C2) * 60)))) / 100",
};

constexpr std::string_view kYTexts[] = {
    "1 - Sin(C1)",
    "2 - Cos(C1)",
    "3 - Tan(C1)",
    "4 - sin(C1) + sin(C2)",
    "5 - Cos(C2) + abs(sin(c1))",
    "6 - Sqr(Abs(Sin(C1)))",
    "7 - ((Cos(C1) * ((Výška / 4) - (Sin(C2) * 60)))) / 100",
};

constexpr std::string_view kSchemeTexts[] = {
    "1 - RGB(255,255,255) bílá",
    "2 - RGB(0,0,0) černá",
    "3 - R=Int(Abs(Sin(X)*250)), G=Int(Abs(Sin(Y)*250)) , B=Int(Abs(Sin(X)*250))",
    "4 - Int(Abs((Sin(Rnd(1))*(255^3))))",
};

constexpr std::string_view kChannelTexts[] = {
    "1 - 0",
    "2 - 128",
    "3 - 255",
    "4 - Abs(Sin(X))*255",
    "5 - Abs(Sin(Y))*255",
    "6 - Abs(Cos(X))*255",
    "7 - Abs(Cos(Y))*255",
};

// Length of a formula code in characters. Every list text begins with its
// code, which is plain ASCII, so the same count in bytes cuts the code of a
// list text.
std::size_t CodeLength(Catalogue catalogue) {
  return catalogue == Catalogue::Channel ? 3 : 2;
}

// The sines and cosines of the counters, each worked out when first needed,
// so that the X and Y formulas of a pass share them.
class CounterTrig {
 public:
  CounterTrig(float c1, float c2) : c1_(c1), c2_(c2) {}
  double SinC1() { return Get(0, [this] { return std::sin(c1_); }); }
  double CosC1() { return Get(1, [this] { return std::cos(c1_); }); }
  double SinC2() { return Get(2, [this] { return std::sin(c2_); }); }
  double CosC2() { return Get(3, [this] { return std::cos(c2_); }); }
  double TanC1() const { return std::tan(c1_); }

 private:
  template <typename Compute>
  double Get(int index, Compute compute) {
    if (!(known_ & (1u << index))) {
      values_[index] = compute();
      known_ |= 1u << index;
    }
    return values_[index];
  }
  double c1_;
  double c2_;
  double values_[4] = {};
  unsigned known_ = 0;
};

// A position formula; entries 1 to 6 are the same on both axes, entry 7
// takes the sine of C1 for X and its cosine for Y.
double PositionValue(int entry, CounterTrig& trig, float canvasSize, bool isY) {
  switch (entry) {
    case 1: return trig.SinC1();
    case 2: return trig.CosC1();
    case 3: return trig.TanC1();
    case 4: return trig.SinC1() + trig.SinC2();
    case 5: return trig.CosC2() + std::fabs(trig.SinC1());
    case 6: return std::sqrt(std::fabs(trig.SinC1()));
    case 7: {
      // (size / 4 - 60 sin C2) times the sine or cosine of C1, then / 100.
      const double quarter = static_cast<double>(canvasSize) / 4;
      const double wave = trig.SinC2() * 60;
      const double trigC1 = isY ? trig.CosC1() : trig.SinC1();
      return trigC1 * (quarter - wave) / 100;
    }
    default: return 0;
  }
}

std::int32_t SchemeComponent(double value) {
  return ToInt16(IntPart(std::fabs(std::sin(value) * 250)));
}

}  // namespace

std::span<const std::string_view> ListTexts(Catalogue catalogue) {
  switch (catalogue) {
    case Catalogue::XFormula: return kXTexts;
    case Catalogue::YFormula: return kYTexts;
    case Catalogue::ColourScheme: return kSchemeTexts;
    case Catalogue::Channel: return kChannelTexts;
  }
  return {};
}

std::span<const std::string> DeviationListTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> result;
    result.reserve(101);
    for (float i = 0; i <= 100; i += 1) result.push_back(SingleToText(i));
    return result;
  }();
  return texts;
}

std::string_view DefaultXText() { return kXTexts[6]; }

std::string_view DefaultYText() { return kYTexts[6]; }

std::string DefaultSchemeText() {
  std::string text(kSchemeTexts[2]);
  text.push_back('"');
  return text;
}

std::string_view FormulaCode(std::string_view text, Catalogue catalogue) {
  return Utf8Prefix(text, CodeLength(catalogue));
}

int SelectEntry(std::string_view text, Catalogue catalogue) {
  const std::string_view code = FormulaCode(text, catalogue);
  const auto list = ListTexts(catalogue);
  const std::size_t length = CodeLength(catalogue);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (code == list[i].substr(0, length)) return static_cast<int>(i) + 1;
  }
  return 0;
}

float EvaluateX(int entry, float c1, float c2, float canvasWidth) {
  CounterTrig trig(c1, c2);
  return ToSingle(PositionValue(entry, trig, canvasWidth, false));
}

float EvaluateY(int entry, float c1, float c2, float canvasHeight) {
  CounterTrig trig(c1, c2);
  return ToSingle(PositionValue(entry, trig, canvasHeight, true));
}

void EvaluatePositions(int xEntry, int yEntry, float c1, float c2,
                       float canvasWidth, float canvasHeight, float& valueX,
                       float& valueY) {
  CounterTrig trig(c1, c2);
  if (xEntry != 0) valueX = ToSingle(PositionValue(xEntry, trig, canvasWidth, false));
  if (yEntry != 0) valueY = ToSingle(PositionValue(yEntry, trig, canvasHeight, true));
}

float EvaluateScheme(int entry, float valueX, float valueY, Random& random) {
  switch (entry) {
    case 1: return 16777215.0f;
    case 2: return 0.0f;
    case 3: {
      // Blue is the same formula as red.
      const std::int32_t red = SchemeComponent(valueX);
      const std::int32_t green = SchemeComponent(valueY);
      const std::int32_t blue = red;
      return static_cast<float>(red + 256 * green + 65536 * blue);
    }
    case 4: {
      const double u = random.Next();
      const double cube = 255.0 * 255.0 * 255.0;
      return ToSingle(IntPart(std::fabs(std::sin(u) * cube)));
    }
    default: return 0.0f;
  }
}

float EvaluateChannel(int entry, float valueX, float valueY) {
  const double x = valueX;
  const double y = valueY;
  switch (entry) {
    case 1: return 0.0f;
    case 2: return 128.0f;
    case 3: return 255.0f;
    case 4: return ToSingle(std::fabs(std::sin(x)) * 255);
    case 5: return ToSingle(std::fabs(std::sin(y)) * 255);
    case 6: return ToSingle(std::fabs(std::cos(x)) * 255);
    case 7: return ToSingle(std::fabs(std::cos(y)) * 255);
    default: return 0.0f;
  }
}

ChannelChoice ReadChannelBox(std::string_view text) {
  const std::string_view firstTwo = Utf8Prefix(text, 2);
  const std::string_view firstThree = Utf8Prefix(text, 3);
  const std::string_view third = firstThree.substr(firstTwo.size());
  ChannelChoice choice;
  if (third != "-") {
    choice.typed = true;
    choice.typedValue = ToSingle(TextToNumber(firstThree));
  } else {
    choice.entry = SelectEntry(text, Catalogue::Channel);
  }
  return choice;
}

}  // namespace kresmar
