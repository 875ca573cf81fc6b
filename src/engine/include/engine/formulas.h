// The catalogue of position formulas, colour schemes and channel algorithms.
//
// A box's text selects an entry by its leading characters (its formula
// code); nothing is trimmed and the comparison is exact. Selection and
// evaluation are separate so that the window can select once whenever a
// box's text changes and the render pass only evaluates; the lists and the
// formulas themselves are in formula_eval.h.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "random.h"

namespace kresmar {

enum class Catalogue {
  XFormula,      // Combo1, result in ValueX
  YFormula,      // Combo2, result in ValueY
  ColourScheme,  // Combo3, result in PointColor
  Channel,       // Combo4..Combo6, result in Red, Green, Blue
};

// The list texts of a catalogue, in list order (entry 1 first). UTF-8.
std::span<const std::string_view> ListTexts(Catalogue catalogue);

// The texts "0" to "100" of the two deviation lists.
std::span<const std::string> DeviationListTexts();

// Default box texts.
std::string_view DefaultXText();  // X entry 7
std::string_view DefaultYText();  // Y entry 7
std::string DefaultSchemeText();  // scheme 3 followed by one '"'
inline constexpr std::string_view kDefaultChannelText = "3 - 255";
inline constexpr std::string_view kDefaultDeviationText = "0";

// The leading characters of a text that select an entry: two characters
// for the X and Y formulas and the colour schemes, three for the channel
// algorithms; a shorter text gives all of its characters.
std::string_view FormulaCode(std::string_view text, Catalogue catalogue);

// The entry (1 to the catalogue's size) that a box's text selects, or 0
// when it selects none; the caller then leaves the target unchanged.
int SelectEntry(std::string_view text, Catalogue catalogue);

// What a channel box says: a list entry, a typed value, or nothing. A text
// whose third character is not "-" holds a typed value (the number of its
// first three characters); one whose third character is "-" selects the
// entry of its code, if any.
struct ChannelChoice {
  int entry = 0;         // 1..7 when a list entry is selected
  bool typed = false;    // true when the text holds a typed value
  float typedValue = 0;  // the typed value when `typed`

  bool operator==(const ChannelChoice&) const = default;
};
ChannelChoice ReadChannelBox(std::string_view text);

}  // namespace kresmar
