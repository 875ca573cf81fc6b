// The catalogue of position formulas, colour schemes and channel algorithms.
//
// A box's text selects an entry by its leading characters (its formula
// code); nothing is trimmed and the comparison is exact. Selection and
// evaluation are separate so that the window can select once whenever a
// box's text changes and the render pass only evaluates.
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
std::string_view DefaultXText();        // X entry 7
std::string_view DefaultYText();        // Y entry 7
std::string DefaultSchemeText();        // scheme 3 followed by one '"'
inline constexpr std::string_view kDefaultChannelText = "3 - 255";
inline constexpr std::string_view kDefaultDeviationText = "0";

// The leading characters of a text that select an entry: two characters
// for the X and Y formulas and the colour schemes, three for the channel
// algorithms; a shorter text gives all of its characters.
std::string_view FormulaCode(std::string_view text, Catalogue catalogue);

// The entry (1 to the catalogue's size) that a box's text selects, or 0
// when it selects none; the caller then leaves the target unchanged.
int SelectEntry(std::string_view text, Catalogue catalogue);

// Evaluation of a selected entry. Every result is a finite float (values
// beyond the float range give the largest float of their sign); an entry
// number outside the catalogue gives 0.
float EvaluateX(int entry, float c1, float c2, float canvasWidth);
float EvaluateY(int entry, float c1, float c2, float canvasHeight);
// Both position formulas of a pass at once, with the same results as
// EvaluateX and EvaluateY but the sines and cosines of the counters worked
// out only once. An entry of 0 leaves its value unchanged.
void EvaluatePositions(int xEntry, int yEntry, float c1, float c2,
                       float canvasWidth, float canvasHeight, float& valueX,
                       float& valueY);
// Scheme 4 draws exactly one number from `random`; the others draw none.
float EvaluateScheme(int entry, float valueX, float valueY, Random& random);
float EvaluateChannel(int entry, float valueX, float valueY);

// What a channel box says: a list entry, a typed value, or nothing. A text
// whose third character is not "-" holds a typed value (the number of its
// first three characters); one whose third character is "-" selects the
// entry of its code, if any.
struct ChannelChoice {
  int entry = 0;          // 1..7 when a list entry is selected
  bool typed = false;     // true when the text holds a typed value
  float typedValue = 0;   // the typed value when `typed`

  bool operator==(const ChannelChoice&) const = default;
};
ChannelChoice ReadChannelBox(std::string_view text);

}  // namespace kresmar
