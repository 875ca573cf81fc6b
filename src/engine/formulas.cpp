#include "engine/formulas.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/formula_eval.h"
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
  const formula::PairTrig trig =
      formula::PairTrigOf(formula::PositionNeeds(entry, false), c1, c2);
  return ToSingle(formula::Position(entry, false, trig, c1, canvasWidth));
}

float EvaluateY(int entry, float c1, float c2, float canvasHeight) {
  const formula::PairTrig trig =
      formula::PairTrigOf(formula::PositionNeeds(entry, true), c1, c2);
  return ToSingle(formula::Position(entry, true, trig, c1, canvasHeight));
}

void EvaluatePositions(int xEntry, int yEntry, float c1, float c2,
                       float canvasWidth, float canvasHeight, float& valueX,
                       float& valueY) {
  formula::Positions(xEntry, yEntry, c1, c2, canvasWidth, canvasHeight, valueX, valueY);
}

float EvaluateScheme(int entry, float valueX, float valueY, Random& random) {
  return formula::Scheme(entry, valueX, valueY, random);
}

float EvaluateChannel(int entry, float valueX, float valueY) {
  const formula::PairTrig trig =
      formula::PairTrigOf(formula::ChannelNeeds(entry), valueX, valueY);
  return formula::Channel(entry, trig);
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
