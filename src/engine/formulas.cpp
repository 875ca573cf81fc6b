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

// The position part of entry 7: (size / 4 - 60 sin C2), multiplied by the
// sine or cosine of C1 and divided by 100.
double Entry7(double trigC1, float c2, float canvasSize) {
  const double quarter = static_cast<double>(canvasSize) / 4;
  const double wave = std::sin(static_cast<double>(c2)) * 60;
  return trigC1 * (quarter - wave) / 100;
}

// Shared entries 1 to 6 of both position lists.
double PositionEntry(int entry, double c1, double c2) {
  switch (entry) {
    case 1: return std::sin(c1);
    case 2: return std::cos(c1);
    case 3: return std::tan(c1);
    case 4: return std::sin(c1) + std::sin(c2);
    case 5: return std::cos(c2) + std::fabs(std::sin(c1));
    case 6: return std::sqrt(std::fabs(std::sin(c1)));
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
  if (entry == 7) {
    return ToSingle(Entry7(std::sin(static_cast<double>(c1)), c2, canvasWidth));
  }
  return ToSingle(PositionEntry(entry, c1, c2));
}

float EvaluateY(int entry, float c1, float c2, float canvasHeight) {
  if (entry == 7) {
    return ToSingle(Entry7(std::cos(static_cast<double>(c1)), c2, canvasHeight));
  }
  return ToSingle(PositionEntry(entry, c1, c2));
}

float EvaluateScheme(int entry, float valueX, float valueY, Random& random) {
  switch (entry) {
    case 1: return 16777215.0f;
    case 2: return 0.0f;
    case 3: {
      const std::int32_t red = SchemeComponent(valueX);
      const std::int32_t green = SchemeComponent(valueY);
      const std::int32_t blue = SchemeComponent(valueX);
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
