/*
 * Serves the catalogue's list texts and turns the text of a box into an entry number or a typed
 * value. The lists are cut from the formula tables at compile time, and SelectEntry compares a
 * text's leading code with them, so list order fixes the entry numbers.
 */
#include "engine/formulas.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/numbers.h"
#include "engine/text_utils.h"
#include "formula_eval.h"

namespace kresmar {

namespace {

// The list texts of a catalogue's table, in its order.
template <std::size_t N>
constexpr std::array<std::string_view, N> TextsOf(const formula::Entry (&entries)[N]) {
  std::array<std::string_view, N> texts{};
  for (std::size_t i = 0; i < N; ++i) texts[i] = entries[i].text;
  return texts;
}

constexpr auto kXTexts = TextsOf(formula::kXFormulas);
constexpr auto kYTexts = TextsOf(formula::kYFormulas);
constexpr auto kSchemeTexts = TextsOf(formula::kSchemes);
constexpr auto kChannelTexts = TextsOf(formula::kChannels);
// The header spells this default out by itself; the build stops if it and the table drift apart.
static_assert(kDefaultChannelText == kChannelTexts[formula::kDefaultChannel - 1]);

// Length of a formula code in characters. Every list text begins with its
// code, which is plain ASCII, so the same count in bytes cuts the code of a
// list text.
std::size_t CodeLength(Catalogue catalogue) { return catalogue == Catalogue::Channel ? 3 : 2; }

}  // namespace

std::span<const std::string_view> ListTexts(Catalogue catalogue) {
  switch (catalogue) {
    case Catalogue::XFormula:
      return kXTexts;
    case Catalogue::YFormula:
      return kYTexts;
    case Catalogue::ColourScheme:
      return kSchemeTexts;
    case Catalogue::Channel:
      return kChannelTexts;
  }
  return {};
}

std::span<const std::string> DeviationListTexts() {
  // Built on the first call and kept until the program ends, so the returned span stays valid.
  // Whole floats up to 100 are exact, so the loop gives exactly 101 texts.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> result;
    result.reserve(101);
    for (float i = 0; i <= 100; i += 1) result.push_back(SingleToText(i));
    return result;
  }();
  return texts;
}

std::string_view DefaultXText() { return kXTexts[formula::kDefaultPosition - 1]; }

std::string_view DefaultYText() { return kYTexts[formula::kDefaultPosition - 1]; }

std::string DefaultSchemeText() {
  std::string text(kSchemeTexts[formula::kDefaultScheme - 1]);
  // The extra quote comes after the two-character code, so the text still selects scheme 3.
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
    // The code includes the space after the digit: "7 - x" selects X entry 7, while "7" alone or
    // an empty text matches nothing and gives 0.
    if (code == list[i].substr(0, length)) return static_cast<int>(i) + 1;
  }
  return 0;
}

ChannelChoice ReadChannelBox(std::string_view text) {
  const std::string_view firstTwo = Utf8Prefix(text, 2);
  const std::string_view firstThree = Utf8Prefix(text, 3);
  // Cut by the byte length of the first two characters, which may be more than two bytes.
  const std::string_view third = firstThree.substr(firstTwo.size());
  ChannelChoice choice;
  // "128" is typed as 128 and "3 - 255" selects entry 3. A text under three characters has an
  // empty third and counts as typed; "12-" matches no code and leaves entry 0.
  if (third != "-") {
    choice.typed = true;
    choice.typedValue = ToSingle(TextToNumber(firstThree));
  } else {
    choice.entry = SelectEntry(text, Catalogue::Channel);
  }
  return choice;
}

}  // namespace kresmar
