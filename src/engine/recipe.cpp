/*
 * Turns a recipe, the settings and start state of one drawing, into lines of text and back, and
 * sets a render up from it. The ForEach templates list the fields once, and WriteRecipe,
 * ReadRecipe and the copies to and from DrawingParams all walk those lists, so text and structures
 * keep in step. ReadRecipe first splits the text into raw name and value pairs, then converts and
 * checks them group by group, and last sorts out the names it does not know. StartFromRecipe puts
 * parameters, render state, pass inputs and generator at the beginning of the drawing;
 * ResumeAtSave then moves them on to the saved point.
 */
#include "engine/recipe.h"

#include "engine/counter_orbit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <type_traits>

#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/text_utils.h"
#include "recipe_start_fields.h"

namespace kresmar {

namespace {

constexpr std::string_view kHeader = kRecipeHeader;
// ReadRecipe refuses any other number, so raising this shuts out the texts already written unless
// the reader learns to take both.
constexpr int kVersion = 1;

// What a float field may hold besides being finite.
enum class Range {
  // Also passed for texts, flags and 64-bit numbers, where ReadValue goes by the type alone and
  // ignores the range.
  Finite,
  Zoom,
  Counter,
  Size,
  Gamma,
  Brightness,
  Supersample,
  Tones,
  Density,
  Scale
};

// The settings that a recipe and the drawing parameters both hold: calls
// `visit(recipeField, paramsField)` with pointers to the two members of each.
template <typename Visit>
void ForEachSettingField(Visit&& visit) {
  // Pointers to members, not values, let one list serve both directions: TakeParams copies from
  // right to left, StartParams from left to right. A setting left out here would be lost both ways
  // without any error.
  visit(&Recipe::zoomX, &DrawingParams::ZoomX);
  visit(&Recipe::zoomY, &DrawingParams::ZoomY);
  visit(&Recipe::centreX, &DrawingParams::CenterX);
  visit(&Recipe::centreY, &DrawingParams::CenterY);
  visit(&Recipe::increment1, &DrawingParams::Increment1);
  visit(&Recipe::increment2, &DrawingParams::Increment2);
  visit(&Recipe::counter1StepText, &DrawingParams::Counter1StepText);
  visit(&Recipe::counter2StepText, &DrawingParams::Counter2StepText);
  visit(&Recipe::counter1Multiplier, &DrawingParams::Counter1Multiplier);
  visit(&Recipe::counter2Multiplier, &DrawingParams::Counter2Multiplier);
  visit(&Recipe::pictureWidth, &DrawingParams::PictureWidth);
  visit(&Recipe::pictureHeight, &DrawingParams::PictureHeight);
}

// Calls `visit(name, field, range)` for every field of the recipe, in the
// order they are written. `R` is Recipe or const Recipe.
template <typename R, typename Visit>
void ForEachField(R& r, Visit&& visit) {
  // The names are the file format, so renaming one makes older texts unreadable. A field added
  // here is required as well: ReadRecipe fails when a name of this list is missing. The order
  // matters to the writer alone, since the reader looks names up in a map.
  visit("ProgramVersion", r.programVersion, Range::Finite);
  static constexpr std::string_view kBoxes[] = {"Combo1", "Combo2", "Combo3", "Combo4",
                                                "Combo5", "Combo6", "Combo7", "Combo8"};
  // The loop runs to the size of boxes, so kBoxes must have at least as many names as the recipe
  // has boxes.
  for (std::size_t i = 0; i < r.boxes.size(); ++i) visit(kBoxes[i], r.boxes[i], Range::Finite);
  visit("CustomColours", r.customColours, Range::Finite);
  visit("ZoomX", r.zoomX, Range::Zoom);
  visit("ZoomY", r.zoomY, Range::Zoom);
  visit("ManualCentre", r.manualCentre, Range::Finite);
  visit("CenterX", r.centreX, Range::Finite);
  visit("CenterY", r.centreY, Range::Finite);
  visit("Increment1", r.increment1, Range::Finite);
  visit("Increment2", r.increment2, Range::Finite);
  visit("Counter1StepText", r.counter1StepText, Range::Finite);
  visit("Counter2StepText", r.counter2StepText, Range::Finite);
  visit("Counter1Multiplier", r.counter1Multiplier, Range::Finite);
  visit("Counter2Multiplier", r.counter2Multiplier, Range::Finite);
  visit("PictureWidth", r.pictureWidth, Range::Size);
  visit("PictureHeight", r.pictureHeight, Range::Size);
  visit("BackgroundColor", r.background, Range::Finite);
  visit("AutoRedraw", r.autoRedraw, Range::Finite);
  visit("Seed", r.seed, Range::Finite);
  visit("Passes", r.passes, Range::Finite);
  visit("Changed", r.changed, Range::Finite);
  // C1 and C2 are the counters that ResumeAtSave restores. They stand in this list, not among the
  // save fields, so they are required even in a recipe without a saved state.
  visit("C1", r.c1, Range::Counter);
  visit("C2", r.c2, Range::Counter);
  visit("StartC1", r.startC1, Range::Counter);
  visit("StartC2", r.startC2, Range::Counter);
  visit("StartValueX", r.startValueX, Range::Finite);
  visit("StartValueY", r.startValueY, Range::Finite);
  visit("StartRed", r.startRed, Range::Finite);
  visit("StartGreen", r.startGreen, Range::Finite);
  visit("StartBlue", r.startBlue, Range::Finite);
  visit("StartPointColor", r.startPointColor, Range::Finite);
  visit("StartDraws", r.startDraws, Range::Finite);
}

// The same for the state at the save, which is written after the fields
// above and read when any of its fields is there.
template <typename S, typename Visit>
void ForEachSaveField(S& s, Visit&& visit) {
  // SaveStateOf fills the same structure by position, so a new field needs a place there and in
  // ResumeAtSave too.
  visit("ValueX", s.valueX, Range::Finite);
  visit("ValueY", s.valueY, Range::Finite);
  visit("Red", s.red, Range::Finite);
  visit("Green", s.green, Range::Finite);
  visit("Blue", s.blue, Range::Finite);
  visit("PointColor", s.pointColor, Range::Finite);
  visit("Draws", s.draws, Range::Finite);
}

// The density style's fields, written last, after `Style "density"`; a
// recipe of the plain style has none of them. Density is there only when
// the passes were given per pixel.
template <typename S, typename Visit>
void ForEachDensityField(S& s, Visit&& visit) {
  // Tones and density are missing from this list on purpose: the fields here are required once the
  // style is given, while those two may be absent and are handled one by one in WriteRecipe and
  // ReadRecipe.
  visit("Gamma", s.gamma, Range::Gamma);
  visit("Brightness", s.brightness, Range::Brightness);
  visit("Supersample", s.supersample, Range::Supersample);
}
constexpr std::string_view kStyleField = "Style";
constexpr std::string_view kDensityField = "Density";
// Written by every density render; a recipe without it is of the first
// tone rule.
constexpr std::string_view kTonesField = "DensityTones";
// The quotes are part of the constant because ReadRecipe compares it with the raw value, before
// any unquoting.
constexpr std::string_view kDensityStyle = "\"density\"";

// The fields of a figure drawn larger, written last, all or none.
template <typename S, typename Visit>
void ForEachScaleField(S& s, Visit&& visit) {
  visit("Scale", s.scale, Range::Scale);
  visit("ScaledFromWidth", s.fromWidth, Range::Size);
  visit("ScaledFromHeight", s.fromHeight, Range::Size);
}

// A text in double quotes. Quote and backslash are escaped, so are control
// characters and bytes that are not well-formed UTF-8 (\xHH); everything
// else is written as it is.
void WriteQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // Plain char may be signed, which would make bytes from 0x80 up negative; they would then pass
    // the test for control characters and index kHex wrongly.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F || Utf8SequenceLength(text, i, Utf8Check::Strict) == 0) {
      // One byte is escaped at a time, high half first: 0x1B gives 1 and 11, written as \x1B.
      // After a malformed byte the scan goes on at the very next one, so a good sequence behind it
      // is still copied as it is.
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      const std::size_t n = Utf8SequenceLength(text, i, Utf8Check::Strict);
      out.append(text.substr(i, n));
      // The whole sequence is passed at once, and the continue skips the single step at the end of
      // the loop, which would otherwise drop a byte.
      i += n;
      continue;
    }
    ++i;
  }
  out += '"';
}

template <typename T>
void WriteNumber(std::string& out, T value) {
  // The shortest form of a float or a 64-bit integer, at most 20 digits for the latter, fits with
  // room to spare, so the error code of to_chars is not looked at.
  char buffer[64];
  // Shortest form that reads back to the same value; never the locale's.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void WriteValue(std::string& out, const std::string& text) { WriteQuoted(out, text); }
// Without this overload a bool would go to the template and on to std::to_chars, which does not
// accept bool. A non-template function wins over the template when both match equally well.
void WriteValue(std::string& out, bool value) { out += value ? '1' : '0'; }
template <typename T>
void WriteValue(std::string& out, T value) {
  WriteNumber(out, value);
}

// Reading: the value, or what is wrong with it.

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Minus one can't be mistaken for a digit, so callers test for a negative result. Lower case is
  // accepted although WriteQuoted writes upper case.
  return -1;
}

// The inverse of WriteQuoted. It takes the raw value with its quotes and gives the text or a
// message, which ReadRecipe puts into a sentence with the field's name.
Result<std::string> ReadText(std::string_view raw) {
  // The length is tested first because a lone quote is both front and back, and cutting two
  // characters off it would go wrong.
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') {
    return Unexpected("text musí být v uvozovkách");
  }
  std::string result;
  const std::string_view inner = raw.substr(1, raw.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const char c = inner[i];
    if (c == '"') return Unexpected("uvozovka uvnitř textu musí být zapsána jako \\\"");
    // A raw tab gets through ReadRecipe's check of the line, but inside a quoted text it is
    // refused here and must be written as \t.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return Unexpected("řídicí znak uvnitř textu musí být zapsán jako \\xHH");
    }
    if (c != '\\') {
      // Bytes that are not UTF-8 are written escaped, never as they are.
      const std::size_t n = Utf8SequenceLength(inner, i, Utf8Check::Strict);
      if (n == 0) return Unexpected("text není platné UTF-8");
      result.append(inner.substr(i, n));
      // One less than the length, because the loop's own step adds the last one.
      i += n - 1;
      continue;
    }
    // Steps on to the character after the backslash. A value such as "abc\" ends up here: its last
    // quote was taken as the closing one, so the backslash has nothing to escape.
    if (++i == inner.size()) return Unexpected("text končí zpětným lomítkem");
    switch (inner[i]) {
      case '"':
        result += '"';
        break;
      case '\\':
        result += '\\';
        break;
      case 'n':
        result += '\n';
        break;
      case 'r':
        result += '\r';
        break;
      case 't':
        result += '\t';
        break;
      case 'x': {
        // Each index is checked before it is read, so a text ending in \x or \x4 gives the error
        // instead of reading past the end.
        const int hi = i + 1 < inner.size() ? HexDigit(inner[i + 1]) : -1;
        const int lo = i + 2 < inner.size() ? HexDigit(inner[i + 2]) : -1;
        if (hi < 0 || lo < 0) return Unexpected("po \\x musí následovat dvě šestnáctkové číslice");
        // For \x1B this is 1 * 16 + 11 = 27. The byte is not checked as UTF-8, since this escape
        // is how malformed bytes are carried through a recipe unchanged.
        result += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        return Unexpected(std::string("neznámá posloupnost \\") + inner[i]);
    }
  }
  return result;
}

// "Number expected from low to high" for the recipe's whole numbers.
template <typename N>
std::string WholeNumberExpected(N low, N high) {
  return "čeká se celé číslo od " + std::to_string(low) + " do " + std::to_string(high);
}

// What "a number above 0 and at most high" is expected as.
std::string PositiveExpected(float high) {
  // The cast drops any fraction of the limit, so the message is exact just for whole limits.
  return "čeká se číslo větší než 0 a nejvýše " + std::to_string(static_cast<int>(high));
}

// The value of a field of type T, within its range.
template <typename T>
Result<T> ReadValue(std::string_view raw, Range range) {
  // The branch is picked at compile time from the field's type; the range then narrows it for
  // 32-bit integers and floats. A field of a type not named here stops the build at the
  // static_assert.
  if constexpr (std::is_same_v<T, std::string>) {
    return ReadText(raw);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (raw != "0" && raw != "1") return Unexpected("čeká se 0 nebo 1");
    return raw == "1";
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    const auto value = ParseExact<std::uint64_t>(raw);
    if (!value) {
      return Unexpected(
          WholeNumberExpected<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max()));
    }
    return *value;
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    if (range == Range::Supersample) {
      const auto k = ParseExact<std::int32_t>(raw);
      if (!k || *k < kMinSupersample || *k > kMaxSupersample) {
        return Unexpected(WholeNumberExpected(kMinSupersample, kMaxSupersample));
      }
      return *k;
    }
    if (range == Range::Tones) {
      const auto rule = ParseExact<std::int32_t>(raw);
      if (!rule || *rule < kLargestCountTones || *rule > kNewestTones) {
        return Unexpected(WholeNumberExpected(kLargestCountTones, kNewestTones));
      }
      return *rule;
    }
    // A 32-bit field with any other range counts as a colour, so a new kind of whole number needs
    // its own branch above this one.
    const auto colour = ParseExact<std::int32_t>(raw);
    if (!colour || *colour < 0 || *colour > kLargestColour) {
      return Unexpected("čeká se číslo barvy od 0 do " + std::to_string(kLargestColour));
    }
    return *colour;
  } else {
    static_assert(std::is_same_v<T, float>);
    const auto parsed = ParseExact<float>(raw);
    if (!parsed) return Unexpected("čeká se číslo");
    const float number = *parsed;
    // Infinity and NaN end here, so the tests below compare ordinary numbers.
    if (!std::isfinite(number)) return Unexpected("čeká se konečné číslo");
    // Zooms are stored as floats but must be whole: 2.5 differs from its floor, 2, and is refused
    // even inside the limits.
    if (range == Range::Zoom &&
        !(number == std::floor(number) && number >= kZoomMin && number <= kZoomMax)) {
      return Unexpected(WholeNumberExpected(kZoomMin, kZoomMax));
    }
    // The upper end is open: 359.5 passes and 360 does not, as a full turn is written as 0.
    if (range == Range::Counter && !(number >= 0 && number < 360)) {
      return Unexpected("čeká se číslo od 0 do méně než 360");
    }
    if (range == Range::Size && !(number >= 1)) return Unexpected("čeká se číslo nejméně 1");
    if (range == Range::Gamma && !(number > 0 && number <= kMaxGamma)) {
      return Unexpected(PositiveExpected(kMaxGamma));
    }
    if (range == Range::Brightness && !(number > 0 && number <= kMaxBrightness)) {
      return Unexpected(PositiveExpected(kMaxBrightness));
    }
    // These two have no upper limit here; zero and negative values are refused.
    if ((range == Range::Density || range == Range::Scale) && !(number > 0)) {
      return Unexpected("čeká se číslo větší než 0");
    }
    return number;
  }
}

// Spelt out in ASCII so that the locale has no say in where a field name ends.
bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// ReadRecipe compares a stored automatic centre with this result exactly, with no tolerance, so a
// change to the rounding here would make it reject recipes saved before.
float AutoCentre(float side) { return static_cast<float>(IntPart(side / 2.0)); }

Recipe DefaultRecipe() {
  Recipe recipe;
  // The order is that of Combo1 to Combo8 in the text. Fields not set here keep the initial values
  // of the Recipe type.
  recipe.boxes = {std::string(DefaultXText()),
                  std::string(DefaultYText()),
                  DefaultSchemeText(),
                  std::string(kDefaultChannelText),
                  std::string(kDefaultChannelText),
                  std::string(kDefaultChannelText),
                  std::string(kDefaultDeviationText),
                  std::string(kDefaultDeviationText)};
  return recipe;
}

// Overwrites just the settings that both types share; seed, boxes, colours and the saved state in
// the recipe stay as they were.
void TakeParams(Recipe& recipe, const DrawingParams& params) {
  ForEachSettingField(
      [&](auto recipeField, auto paramsField) { recipe.*recipeField = params.*paramsField; });
}

std::string WriteRecipe(const Recipe& recipe) {
  std::string out(kHeader);
  out += std::to_string(kVersion);
  out += '\n';
  // One generic lambda serves all the lists; the type of the value selects the WriteValue
  // overload. The range is ignored, so nothing is checked on writing, and a value out of range is
  // found only when the text is read.
  const auto write = [&](std::string_view name, const auto& value, Range) {
    out += name;
    out += ' ';
    WriteValue(out, value);
    out += '\n';
  };
  ForEachField(recipe, write);
  // The optional groups leave no trace when absent. ReadRecipe tells whether a group is there by
  // looking for its names, so no separate flag is written.
  if (recipe.atSave) ForEachSaveField(*recipe.atSave, write);
  if (recipe.densityStyle) {
    out += kStyleField;
    out += ' ';
    out += kDensityStyle;
    out += '\n';
    ForEachDensityField(*recipe.densityStyle, write);
    write(kTonesField, recipe.densityStyle->tones, Range::Tones);
    if (recipe.densityStyle->density) {
      write(kDensityField, *recipe.densityStyle->density, Range::Density);
    }
  }
  if (recipe.scaled) ForEachScaleField(*recipe.scaled, write);
  return out;
}

// For callers that don't care about unknown fields; these are collected and thrown away, and do
// not make the reading fail.
RecipeParseResult ReadRecipe(std::string_view text) {
  RecipeFields others;
  return ReadRecipe(text, others);
}

// Stops at the first error and returns its message. The caller's `others` is touched only after
// the last check, so a failed call leaves it as it was.
RecipeParseResult ReadRecipe(std::string_view text, RecipeFields& others) {
  const auto fail = [](std::string message) -> RecipeParseResult {
    return Unexpected(std::move(message));
  };

  // The header line: "Kresmar recipe <version>".
  const std::size_t headerEnd = std::min(text.find('\n'), text.size());
  std::string_view header = text.substr(0, headerEnd);
  // Texts with CR LF line ends are accepted; the carriage return would otherwise count as part of
  // the version.
  if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
  if (!header.starts_with(kHeader)) return fail("Text není recept programu Kresmar.");
  // The version as the writer writes it: decimal digits without a leading
  // zero, so that "01" or "+1" is no version.
  const std::string_view versionText = header.substr(kHeader.size());
  const std::optional<int> versionRead = ParseExact<int>(versionText);
  const int version = versionRead.value_or(0);
  if (!versionRead || std::to_string(version) != versionText) {
    return fail("Recept nemá číslo verze.");
  }
  if (version != kVersion) {
    return fail("Recept verze " + std::to_string(version) +
                " tato verze programu neumí přečíst (umí verzi " + std::to_string(kVersion) + ").");
  }

  // "Name value" lines; empty lines are skipped.
  std::map<std::string_view, std::string_view> raw;
  std::size_t lineNumber = 1;
  // At the start of each round pos stands on a line feed, or at the end of the text, which ends
  // the loop. A text of the header alone never enters it and fails later on the first missing
  // field.
  for (std::size_t pos = headerEnd; pos < text.size();) {
    ++pos;  // past the line feed
    ++lineNumber;
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Skipped lines are still counted, so the numbers in messages match what an editor shows. A
    // final line feed also yields one empty line, dropped here.
    if (line.empty()) continue;
    // Control characters (a tab aside) would act on a terminal that shows
    // the recipe; a value writes them as \xHH.
    if (std::any_of(line.begin(), line.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return (u < 0x20 && c != '\t') || u == 0x7F;
        })) {
      return fail("Řádek " + std::to_string(lineNumber) +
                  " receptu obsahuje řídicí znak; v hodnotě se píše jako \\xHH.");
    }
    std::size_t nameEnd = 0;
    while (nameEnd < line.size() && IsKeyChar(line[nameEnd])) ++nameEnd;
    // Exactly one space is the separator; further ones belong to the value. An empty value passes
    // this test and is left to the field's own check.
    if (nameEnd == 0 || nameEnd == line.size() || line[nameEnd] != ' ') {
      return fail("Řádek " + std::to_string(lineNumber) + " receptu nemá tvar „název hodnota“.");
    }
    const std::string_view name = line.substr(0, nameEnd);
    // The map holds views into `text`, without copies, so they are good only during this call.
    // emplace does not replace an entry, and its false result reveals a repeated name.
    if (!raw.emplace(name, line.substr(nameEnd + 1)).second) {
      return fail("Pole " + std::string(name) + " je v receptu víckrát.");
    }
  }

  Recipe recipe;
  std::string error;
  const auto read = [&](std::string_view name, auto& value, Range range) {
    // The ForEach walks can't be broken off, so after the first error the remaining visits do
    // nothing and that message survives. Each walk must be followed by a look at `error`, or
    // half-read values would be used.
    if (!error.empty()) return;
    const auto found = raw.find(name);
    if (found == raw.end()) {
      error = "V receptu chybí pole " + std::string(name) + ".";
      return;
    }
    auto got = ReadValue<std::remove_cvref_t<decltype(value)>>(found->second, range);
    if (!got) {
      error = "Pole " + std::string(name) + " receptu je chybné: " + got.error() + ".";
      return;
    }
    value = std::move(*got);
  };
  ForEachField(recipe, read);
  if (!error.empty()) return fail(error);
  // The state at the save comes whole or not at all.
  RecipeSaveState atSave;
  bool anySaveField = false;
  // This walk only looks at names. One save field is enough to make the whole group required in
  // the walk below.
  ForEachSaveField(atSave, [&](std::string_view name, auto&, Range) {
    anySaveField = anySaveField || raw.contains(name);
  });
  if (anySaveField) {
    ForEachSaveField(atSave, read);
    if (!error.empty()) return fail(error);
    // Every pass since the canvas was emptied drew two or three numbers.
    const std::uint64_t drawn = atSave.draws - recipe.startDraws;
    // The first test also covers the subtraction above, which wraps round when draws is the
    // smaller. With 10 passes, 20 to 30 numbers are allowed: 19 / 2 = 9 is below 10, and 31 gives
    // 10 + 1 = 11, above 10. Dividing, with the thirds rounded up, avoids the overflow that
    // multiplying passes could cause.
    if (atSave.draws < recipe.startDraws || drawn / 2 < recipe.passes ||
        drawn / 3 + (drawn % 3 != 0) > recipe.passes) {
      return fail(
          "Pole Draws receptu je chybné: každý průchod bere dvě nebo tři "
          "náhodná čísla.");
    }
    recipe.atSave = atSave;
  }

  bool anyScaleField = false;
  // Serves only to supply the field names; its values are not used.
  const RecipeScale unscaled;
  ForEachScaleField(unscaled, [&](std::string_view name, const auto&, Range) {
    anyScaleField = anyScaleField || raw.contains(name);
  });
  if (anyScaleField) {
    RecipeScale scaled;
    ForEachScaleField(scaled, read);
    if (!error.empty()) return fail(error);
    recipe.scaled = scaled;
  }

  // The density style: its fields only after `Style "density"`.
  const auto style = raw.find(kStyleField);
  if (style != raw.end()) {
    if (style->second != kDensityStyle) {
      return fail("Pole Style receptu je chybné: čeká se \"density\".");
    }
    RecipeDensityStyle density;
    ForEachDensityField(density, read);
    // Set before the optional read, so that a recipe without DensityTones gets the first rule
    // rather than whatever the type starts with.
    density.tones = kLargestCountTones;
    if (raw.contains(kTonesField)) read(kTonesField, density.tones, Range::Tones);
    if (!error.empty()) return fail(error);
    if (raw.contains(kDensityField)) {
      // The member is optional, and ReadValue takes plain types, so the number goes through a
      // local float. Without the field the member stays empty, which means the passes were not
      // given per pixel.
      float perPixel = 0;
      read(kDensityField, perPixel, Range::Density);
      if (!error.empty()) return fail(error);
      density.density = perPixel;
    }
    recipe.densityStyle = density;
  } else {
    std::string_view stray;
    const RecipeDensityStyle none;
    ForEachDensityField(none, [&](std::string_view name, const auto&, Range) {
      // Keeps the first name found, so the message names one field. Ignoring such fields instead
      // would quietly draw a density recipe in the plain style.
      if (stray.empty() && raw.contains(name)) stray = name;
    });
    for (const std::string_view name : {kDensityField, kTonesField}) {
      if (stray.empty() && raw.contains(name)) stray = name;
    }
    if (!stray.empty()) {
      return fail("Pole " + std::string(stray) +
                  " receptu je chybné: patří jen k hustotnímu kreslení (Style \"density\").");
    }
  }

  // With the automatic centre the window always draws around the middle of
  // the picture; a recipe that says otherwise describes no figure it drew.
  if (!recipe.manualCentre) {
    if (recipe.centreX != AutoCentre(recipe.pictureWidth)) {
      return fail(
          "Pole CenterX receptu je chybné: u automatického středu musí být "
          "polovinou šířky obrázku.");
    }
    if (recipe.centreY != AutoCentre(recipe.pictureHeight)) {
      return fail(
          "Pole CenterY receptu je chybné: u automatického středu musí být "
          "polovinou výšky obrázku.");
    }
  }
  // The fields no part of this reader took.
  std::set<std::string_view> known = {kStyleField, kTonesField, kDensityField};
  // Collects names from the same lists that were read above, so a field added to one of them is
  // known here without further work. The objects below exist just to be walked.
  const auto note = [&](std::string_view name, const auto&, Range) { known.insert(name); };
  Recipe fields;
  ForEachField(fields, note);
  RecipeSaveState saveFields;
  ForEachSaveField(saveFields, note);
  const RecipeScale scaleFields;
  ForEachScaleField(scaleFields, note);
  const RecipeDensityStyle densityFields;
  ForEachDensityField(densityFields, note);
  others.clear();
  for (const auto& [name, value] : raw) {
    // Copied into strings because the views end with the caller's text.
    if (!known.contains(name)) others.emplace(std::string(name), std::string(value));
  }
  return recipe;
}

namespace {

// A scaled recipe's length: `value` times the scale.
float ScaledBy(const RecipeScale& scaled, float value) {
  // The product of two floats is exact in double, so rounding happens once, in ToSingle. Adding
  // 0.0f turns a negative zero into a plain zero and changes no other value.
  return ToSingle(static_cast<double>(value) * static_cast<double>(scaled.scale)) + 0.0f;
}

// The parameters and the render state a render of the recipe starts from.
void StartParams(const Recipe& recipe, DrawingParams& params, RenderState& state) {
  // Shared by the StartFromRecipe overloads. The state is reset before the start fields go in,
  // since some of them may live there; Holder picks whichever of the two objects owns the field.
  ForEachSettingField(
      [&](auto recipeField, auto paramsField) { params.*paramsField = recipe.*recipeField; });
  params.AutoCenterX = AutoCentre(recipe.pictureWidth);
  params.AutoCenterY = AutoCentre(recipe.pictureHeight);
  state = RenderState{};
  ForEachStartField([&](auto recipeField, auto startedField) {
    Holder(startedField, params, state).*startedField = recipe.*recipeField;
  });
  // Must follow the copy of the settings, which would overwrite the scaled zooms. With scale 2 a
  // zoom of 300 becomes 600, while the recipe itself keeps 300.
  if (recipe.scaled) {
    params.ZoomX = ScaledBy(*recipe.scaled, params.ZoomX);
    params.ZoomY = ScaledBy(*recipe.scaled, params.ZoomY);
  }
}

}  // namespace

PassInputs PassInputsOf(const Recipe& recipe) {
  if (!recipe.scaled) {
    return ReadPassInputs(recipe.boxes, recipe.customColours, recipe.pictureWidth,
                          recipe.pictureHeight);
  }
  const RecipeScale& scaled = *recipe.scaled;
  // The boxes are read against the size the figure was scaled from, and the resulting deviations
  // are enlarged afterwards. Reading them against the new size would apply the enlargement twice
  // to anything that depends on the picture size.
  PassInputs inputs =
      ReadPassInputs(recipe.boxes, recipe.customColours, scaled.fromWidth, scaled.fromHeight);
  inputs.deviationX = ScaledBy(scaled, inputs.deviationX);
  inputs.deviationY = ScaledBy(scaled, inputs.deviationY);
  return inputs;
}

// For callers that set up the generator themselves, or need none.
void StartFromRecipe(const Recipe& recipe, DrawingParams& params, RenderState& state,
                     PassInputs& inputs) {
  StartParams(recipe, params, state);
  inputs = PassInputsOf(recipe);
}

void StartFromRecipe(const Recipe& recipe, DrawingParams& params, RenderState& state,
                     Random& random) {
  StartParams(recipe, params, state);
  // Seed sets the draw count back to zero and Skip adds to it, so this order leaves both the
  // sequence and the count at startDraws. Swapped, the skip would be lost.
  random.Seed(recipe.seed);
  random.Skip(recipe.startDraws);
}

void StartFromRecipe(const Recipe& recipe, DrawingParams& params, RenderState& state,
                     PassInputs& inputs, Random& random) {
  StartFromRecipe(recipe, params, state, random);
  inputs = PassInputsOf(recipe);
}

RecipeSaveState SaveStateOf(const DrawingParams& params, const Random& random) {
  // Filled by position, so the order must be that of the members of RecipeSaveState. The counters
  // are not included, as the recipe holds them as C1 and C2.
  return {params.ValueX, params.ValueY,     params.Red,    params.Green,
          params.Blue,   params.PointColor, random.Draws()};
}

// Changes only the point, its colours, the two counters and the generator; the settings must
// already be in place, for instance from StartFromRecipe. Without a saved state it returns false
// and changes nothing.
bool ResumeAtSave(const Recipe& recipe, DrawingParams& params, RenderState& state, Random& random) {
  if (!recipe.atSave) return false;
  const RecipeSaveState& at = *recipe.atSave;
  params.ValueX = at.valueX;
  params.ValueY = at.valueY;
  params.Red = at.red;
  params.Green = at.green;
  params.Blue = at.blue;
  params.PointColor = at.pointColor;
  state.C1 = recipe.c1;
  state.C2 = recipe.c2;
  random.Seed(recipe.seed);
  // The saved draws count from the seed, not from the start of the figure, hence the new Seed.
  // With startDraws 100 and draws 130 it skips 130 numbers, not 30.
  random.Skip(at.draws);
  return true;
}

}  // namespace kresmar
