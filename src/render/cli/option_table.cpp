/*
 * Holds the table of the command line's options: for each one its name, its texts for the help,
 * the man page and the shells, the rules of where it belongs, and a reader that stores its value
 * in RenderOptions. The helpers at the top parse and check values, the factories after them wrap
 * those checks into readers, and MakeTable puts the rows together. A reader returns success after
 * storing the value, or an error with a Czech message. Shared constants such as kMaxDpi go into
 * both the texts and the checks, so the two change together. The table and the group texts are
 * built on first use and stay constant.
 */
#include "render/option_table.h"

#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>

#include "canvas/picture_limits.h"
#include "canvas/pixel_rules.h"
#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/recipe.h"
#include "engine/text_utils.h"
#include "render/density_options.h"
#include "render/explore_settings.h"
#include "render/plot.h"

namespace kresmar {

namespace {

using G = OptionGroup;
using U = OptionUse;

// The two overloads are told apart by concept, so a limit's text follows the type of its constant:
// an integer is written in full here, while a floating one takes the shortest form below. Changing
// a constant from int to double can therefore change how the help shows it.
template <std::integral N>
std::string Text(N number) {
  return std::to_string(number);
}

// The shortest text that reads back as this number, with a plain exponent:
// 2.2, 10, 1e15.
template <std::floating_point N>
std::string Text(N number) {
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
  // the error code needs no check. to_chars writes no terminating zero, hence the string is made
  // from the two pointers.
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  std::string text(buffer, end);
  // to_chars writes 1e+15; erasing the one character after the e leaves 1e15. A negative exponent
  // has no "e+" and stays as it is.
  if (const std::size_t plus = text.find("e+"); plus != std::string::npos) text.erase(plus + 1, 1);
  return text;
}

// A failed result that carries `what` as its error, so that a reader can refuse a value in one
// return statement. The caller gives the complete text; nothing is added to it here.
Result<void> Expected(std::string what) { return Unexpected(std::move(what)); }

// The bounds are widened to long long so that readers of int, unsigned and other whole types share
// one message. Both ends are part of the range, as in ReadWhole.
std::string WholeNumberExpected(long long low, long long high) {
  return "čeká se celé číslo od " + Text(low) + " do " + Text(high);
}

// What a 64-bit count (a seed, passes) takes.
std::string CountExpected() {
  // The largest 64-bit count, 18446744073709551615, does not fit the long long that
  // WholeNumberExpected takes, so this message is put together separately.
  return "čeká se celé číslo od 0 do " + std::to_string(std::numeric_limits<std::uint64_t>::max());
}

// A whole number of type T from low to high.
template <typename T>
std::optional<T> ReadWhole(std::string_view text, T low, T high) {
  // Empty both for a text that is no number of type T and for a number out of range. Callers
  // cannot tell the two apart, which is why their message names the whole range. Both bounds are
  // allowed values.
  const std::optional<T> number = ParseExact<T>(text);
  if (!number || *number < low || *number > high) return std::nullopt;
  return number;
}

// A whole number of type T from low to high, into the field of the options
// that `field` points to.
template <typename T, typename Field>
OptionReader WholeOption(T low, T high, Field field) {
  // The captures are copies because the reader lives on in the table long after this call has
  // returned. `field` is called only when a value is read, and gives a pointer into the options
  // passed then, so one reader serves any RenderOptions object.
  return [=](std::string_view value, RenderOptions& o) -> Result<void> {
    const std::optional<T> number = ReadWhole<T>(value, low, high);
    // Checked before the field is touched: a refused value leaves what an earlier use of the
    // option stored. The message is made from the same bounds as the check.
    if (!number) return Expected(WholeNumberExpected(low, high));
    *field(o) = *number;
    return {};
  };
}

// A 64-bit count, any from 0, into the field of the options that `field`
// points to.
template <typename Field>
OptionReader CountOption(Field field) {
  // Works like WholeOption but without bounds, since each value of the 64-bit type is allowed, 0
  // included. The caller's function picks the field, which may lie in a nested struct: o.passes
  // for --passes, o.settings.seed for --seed.
  return [=](std::string_view value, RenderOptions& o) -> Result<void> {
    const std::optional<std::uint64_t> count = ParseExact<std::uint64_t>(value);
    if (!count) return Expected(CountExpected());
    *field(o) = *count;
    return {};
  };
}

// A decimal number such as 12, -0.5 or 1e3 and nothing else; it must be
// finite. The value is what the window's box would read from the same text.
std::optional<double> ReadDecimal(std::string_view text) {
  // This parse serves as the test of the text: it decides whether the whole of it is a number, and
  // its value is used for the finite check alone.
  const std::optional<double> parsed = ParseExact<double>(text);
  if (!parsed || !std::isfinite(*parsed)) return std::nullopt;
  // The text is read a second time by the window's own rules, and that value is the one returned.
  // --size, through ReadPair, and --strength get their numbers this way; returning `parsed`
  // instead would tie them to another reader than the window's.
  return TextToNumber(text);
}

// "AxB": two decimals around one separator.
std::optional<std::pair<float, float>> ReadPair(std::string_view text,
                                                std::string_view separators) {
  // find_first_of takes `separators` as a set of single characters, so "xX" means either letter
  // and not the two in a row. For 640x480 the position is 3 and the halves are 640 and 480.
  const std::size_t at = text.find_first_of(separators);
  if (at == std::string_view::npos) return std::nullopt;
  const std::optional<double> first = ReadDecimal(text.substr(0, at));
  const std::optional<double> second = ReadDecimal(text.substr(at + 1));
  // A further separator stays in the second half and makes it fail: 1x2x3 is split into 1 and 2x3,
  // and 2x3 is no decimal. One bad half refuses the whole pair.
  if (!first || !second) return std::nullopt;
  return std::pair(ToSingle(*first), ToSingle(*second));
}

// A finite decimal within (0, high], as a float above 0.
std::optional<float> ReadPositive(std::string_view text, double high) {
  const std::optional<double> number = ParseExact<double>(text);
  // The test is written as the negation of what is wanted, so that a NaN, for which both
  // comparisons are false, is refused as well.
  if (!number || !(*number > 0 && *number <= high)) return std::nullopt;
  const auto single = static_cast<float>(*number);
  // A double above 0 can still round to 0 as a float: 1e-60 passes the test above and becomes 0
  // here. Refusing it keeps the promise that the result is above 0, which the gamma, the
  // brightness and the passes per pixel get from this function.
  if (!(single > 0)) return std::nullopt;
  return single;
}

// The message that goes with ReadPositive. It must be given the same `high` as the check, or the
// range it tells would not be the one applied.
std::string PositiveExpected(double high) {
  return "čeká se číslo větší než 0 a nejvýše " + Text(high);
}

// A colour number, or #RRGGBB.
std::optional<std::int32_t> ReadColour(std::string_view text) {
  // Only a # with exactly six characters after it is read as hexadecimal. Any other length, such
  // as #FFF, goes on to the plain number at the end, which has no # in it.
  if (text.size() == 7 && text[0] == '#') {
    // For #FF8000 rgb is 0xFF8000: red FF moves down to the low byte, green 80 stays in the middle
    // and blue 00 moves to the top. The result is 0x0080FF, that is 255 + 256 * 128 = 33023.
    unsigned rgb = 0;
    const auto result = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
    // from_chars stops at the first character that is no hexadecimal digit and still reports
    // success, so the end pointer is compared too: #12345G would otherwise pass with five digits.
    if (result.ec != std::errc() || result.ptr != text.data() + 7) return std::nullopt;
    // #RRGGBB to red + 256 * green + 65536 * blue.
    return static_cast<std::int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  }
  // The largest colour is an allowed value. Both ways of writing give the same kind of number,
  // with red in the low byte.
  return ReadWhole<std::int32_t>(text, 0, kLargestColour);
}

// A box text: exactly an entry's number stands for that entry's list text,
// anything else is taken as typed.
std::string BoxText(std::string_view value, Catalogue catalogue) {
  const auto texts = ListTexts(catalogue);
  // Entries are numbered from 1 on the command line and from 0 in the list, so the allowed range
  // is 1 to the size and the index below is one less.
  const auto entry = ReadWhole<int>(value, 1, static_cast<int>(texts.size()));
  // Comparing the number written out again with the value asks for the plain spelling: 4 stands
  // for entry 4, while 04 differs from "4" and is kept as typed text.
  if (entry && std::to_string(*entry) == value) return std::string(texts[*entry - 1]);
  return std::string(value);
}

// The number of entries of a list.
std::string Entries(Catalogue catalogue) { return Text(ListTexts(catalogue).size()); }

// The entries of a list as the values the shells offer.
std::vector<OptionChoice> EntryChoices(Catalogue catalogue) {
  // Each choice is an entry's number with the entry's list text as its description. The shells
  // insert the number, and BoxText turns it back into that text when the option is read.
  std::vector<OptionChoice> choices;
  const auto texts = ListTexts(catalogue);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // i + 1 matches the numbering from 1 that BoxText expects; without it each offered number
    // would select the entry before the one described.
    choices.push_back({std::to_string(i + 1), std::string(texts[i])});
  }
  return choices;
}

// Choices without a description, for values that speak for themselves. The completion scripts
// leave the description part out when it is empty.
std::vector<OptionChoice> Choices(std::initializer_list<std::string_view> values) {
  std::vector<OptionChoice> choices;
  for (const std::string_view value : values) choices.push_back({std::string(value), {}});
  return choices;
}

// Both ends are included, as in WholeOption. --supersample and --compression pass the same two
// constants to both, so the numbers the shells offer are those the reader takes.
std::vector<OptionChoice> WholeChoices(int low, int high) {
  std::vector<OptionChoice> choices;
  for (int k = low; k <= high; ++k) choices.push_back({std::to_string(k), {}});
  return choices;
}

// Czech quotation marks, the opening one low and the closing one high, for putting a user's text
// into a message.
std::string Quoted(std::string_view text) { return "„" + std::string(text) + "“"; }

// What a formula box or the colour scheme's box gives when its text selects
// no entry: the box's value stays as it was (the axis where it stood, the
// points' colour), as in the window. Legal, but rarely what was meant.
std::string SelectsNothingWarning(std::string_view text, Catalogue catalogue) {
  // The last branch catches whatever is neither formula box, so this function is meant for the two
  // formulas and the colour scheme. BoxOption keeps the channel boxes from reaching it.
  const char* box = catalogue == Catalogue::XFormula   ? "X algoritmus"
                    : catalogue == Catalogue::YFormula ? "Y algoritmus"
                                                       : "Algoritmus barev";
  // Here the last branch stands for the Y formula, unlike in the choice above, where it stands for
  // the colour scheme. A further catalogue needs a branch of its own in both.
  const char* what = catalogue == Catalogue::ColourScheme ? "barva bodů se nemění"
                     : catalogue == Catalogue::XFormula   ? "hodnota osy X se nemění"
                                                          : "hodnota osy Y se nemění";
  // The text is one line without a newline at its end, as RenderOptions::warnings holds one line
  // for each warning. The number of entries is taken from the list itself, so it follows a list
  // that grows.
  return "text " + Quoted(text) + " pole " + box +
         " nevybírá žádnou položku (tu vybírají první dva znaky textu, například „4 “, "
         "nebo samotné číslo od 1 do " +
         std::to_string(ListTexts(catalogue).size()) + "): " + what + ".";
}

// `box` is the index into SettingOverrides::boxes, counted from 0 where the fields are named from
// Combo1: index 0 is Combo1, the X formula. The index and the catalogue belong together, since the
// catalogue decides which list a bare number is looked up in.
OptionReader BoxOption(int box, Catalogue catalogue) {
  return [box, catalogue](std::string_view value, RenderOptions& o) -> Result<void> {
    std::string text = BoxText(value, catalogue);
    // The channel boxes are left out because a text that is no entry is an ordinary value there,
    // for example 200. For the other three a selection of 0 means that the text picks nothing.
    if (catalogue != Catalogue::Channel && SelectEntry(text, catalogue) == 0) {
      // The reader still succeeds and stores the text: such a box is legal and behaves as in the
      // window. The warning quotes `value`, which is what the user typed, and not the text looked
      // up from it.
      o.warnings.push_back(SelectsNothingWarning(value, catalogue));
    }
    o.settings.boxes[box] = std::move(text);
    return {};
  };
}

// The scatter boxes, the counter dialog's steps and the centre's boxes take
// any text and read from it the number the window reads: the leading number,
// blanks skipped, &H and &O numbers too, 0 for a text without one. The
// options take them by the same rules.
OptionReader ScatterOption(int box) {
  // There is nothing to refuse, so this reader cannot fail. The text is kept unread, which leaves
  // the recipe with what was typed. The table uses it for indexes 6 and 7, the last two boxes.
  return [box](std::string_view value, RenderOptions& o) -> Result<void> {
    o.settings.boxes[box] = std::string(value);
    return {};
  };
}

// The pointer to member chooses between zoomX and zoomY, so both options share one check and one
// message.
OptionReader ZoomOption(std::optional<float> SettingOverrides::*field) {
  return [field](std::string_view value, RenderOptions& o) -> Result<void> {
    // The zoom is read as a whole number, so 2.5 is refused although the field is a float. The
    // range is that of the window's sliders, both ends included.
    const auto zoom = ReadWhole<int>(value, kZoomMin, kZoomMax);
    if (!zoom) return Expected(WholeNumberExpected(kZoomMin, kZoomMax));
    o.settings.*field = static_cast<float>(*zoom);
    return {};
  };
}

// The step stays text because the recipe keeps a counter's step text beside the number worked out
// from it; ApplyOverrides puts it in as the counter dialog would. Turning it into a number here
// would lose what was typed.
OptionReader IncrementOption(std::optional<std::string> SettingOverrides::*field) {
  return [field](std::string_view value, RenderOptions& o) -> Result<void> {
    o.settings.*field = std::string(value);
    return {};
  };
}

// A file's name: any name but an empty one.
OptionReader FileOption(std::optional<std::string> RenderOptions::*field, std::string expected) {
  return [field, expected](std::string_view value, RenderOptions& o) -> Result<void> {
    // An empty name is the one thing checked here; whether the file exists or can be read shows
    // when it is opened. A lone - passes like any other name.
    if (value.empty()) return Expected(expected);
    // The bytes are copied as given, with no change of encoding, since file names in RenderOptions
    // are the bytes the system gave.
    o.*field = std::string(value);
    return {};
  };
}

// For options without a value: the value passed in is ignored, and giving the option twice is the
// same as giving it once. It reaches bool members of RenderOptions itself, so --loop, whose flag
// lies in o.animation, has its own reader.
OptionReader Flag(bool RenderOptions::*field) {
  return [field](std::string_view, RenderOptions& o) -> Result<void> {
    o.*field = true;
    return {};
  };
}

// A decimal in [low, high] (low itself only when `lowToo`), into a field of
// the plot's options.
OptionReader PlotLength(std::optional<double> PlotOptions::*field, double low, bool lowToo,
                        double high, std::string expected) {
  return [=](std::string_view value, RenderOptions& o) -> Result<void> {
    const std::optional<double> number = ParseExact<double>(value);
    // `lowToo` decides about the lower bound alone; the upper one is always allowed. With low 0,
    // --join-distance takes 0, which joins only points in the same place, while --pen-width
    // refuses it. The negated comparisons also refuse whatever does not compare.
    if (!number || !std::isfinite(*number) || !(lowToo ? *number >= low : *number > low) ||
        !(*number <= high)) {
      return Expected(expected);
    }
    // The value stays a double and is not passed through the window's number reader or rounded to
    // a float: these lengths and speeds belong to the plot and not to the window's settings.
    o.plot.*field = *number;
    return {};
  };
}

// Wraps the member pointer in a function that returns the address of the field inside o.plot,
// which is the form WholeOption wants. The range check and the message are WholeOption's.
OptionReader PlotCount(std::optional<int> PlotOptions::*field, int low, int high) {
  return WholeOption<int>(low, high, [field](RenderOptions& o) { return &(o.plot.*field); });
}

// --help and --version are taken before any other option is read.
Result<void> TakenFirst(std::string_view, RenderOptions&) { return {}; }

// Builds the rows once for RenderOptionTable(). The order of the rows within a group is the order
// in the help and the man page, so moving a row moves its text.
std::vector<OptionRow> MakeTable() {
  const std::string sweepNames = [] {
    std::string names;
    for (const auto& [setting, name] : AnimatedSettingNames()) {
      names += (names.empty() ? "" : ", ") + std::string(name);
    }
    return names;
  }();
  // One list for --vary and --grid, taken from the exploration's own settings, so a setting added
  // there is offered by the shells without a change here.
  std::vector<OptionChoice> exploreChoices;
  for (const ExploreSetting setting : AllExploreSettings()) {
    exploreChoices.push_back({std::string(NameOf(setting)), {}});
  }
  // The = at the end of each name is a signal to the completion scripts as well: a choice that
  // ends in = is left without a space after it, so that FROM:TO can be typed straight on.
  std::vector<OptionChoice> sweepChoices;
  for (const auto& [setting, name] : AnimatedSettingNames()) {
    sweepChoices.push_back({std::string(name) + "=", {}});
  }
  // Designated initialisers must follow the order in which OptionRow declares its members; members
  // left out take their defaults. A row without a man text shares the heading of the row above, so
  // --green and --blue must stay after --red. The man text of --zoom-x replaces the first
  // character of kZoomMin by a roff minus, which needs that bound to be negative. Of the pairs
  // listed under conflicts, each stands on one of its two rows.
  return {
      // Settings.
      {.name = "--x-formula",
       .value = "TEXT",
       .help = "text pole X algoritmus; samotné číslo položky (1 až " +
               Entries(Catalogue::XFormula) +
               ")\n"
               "znamená text té položky, jiný text platí tak, jak je",
       .man = R"(The text of the X formula box (\(lqX algoritmus\(rq).
A value that is exactly an entry's number (1 to )" +
              Entries(Catalogue::XFormula) + R"() stands for that entry's
text in the list; any other text is taken as typed, so
.B \(dq4 \- anything\(dq
selects formula 4 as in the window.
A text that selects no formula (such as
.BR hello " or " 9 )
leaves the axis where it stood, as in the window, and draws with a warning
that names the box's rule; so does such a text of the colour scheme.)",
       .choices = EntryChoices(Catalogue::XFormula),
       .read = BoxOption(0, Catalogue::XFormula)},
      {.name = "--y-formula",
       .value = "TEXT",
       .help = "text pole Y algoritmus",
       .man = R"(The Y formula box (\(lqY algoritmus\(rq), likewise.)",
       .choices = EntryChoices(Catalogue::YFormula),
       .read = BoxOption(1, Catalogue::YFormula)},
      {.name = "--colour-scheme",
       .value = "TEXT",
       .help = "text pole Algoritmus barev (položky 1 až " + Entries(Catalogue::ColourScheme) + ")",
       .man = R"(The colour scheme box (\(lqAlgoritmus barev\(rq), entries 1 to )" +
              Entries(Catalogue::ColourScheme) + ".",
       .choices = EntryChoices(Catalogue::ColourScheme),
       .read = BoxOption(2, Catalogue::ColourScheme)},
      {.name = "--red",
       .value = "TEXT",
       .help = "text pole červené složky vlastních barev (položky 1 až " +
               Entries(Catalogue::Channel) + ";",
       .about = "text pole červené složky vlastních barev",
       .man = R"(The channel boxes of custom colours, entries 1 to )" +
              Entries(Catalogue::Channel) + R"(.
Any other text, such as
.BR 200 ,
is a typed channel value (its first three characters count, as in the
window).)",
       .choices = EntryChoices(Catalogue::Channel),
       .read = BoxOption(3, Catalogue::Channel)},
      // The help of --red goes on beside --green.
      {.name = "--green",
       .value = "TEXT",
       .help = "  jiný text, například 200, je zadaná hodnota)",
       .about = "text pole zelené složky vlastních barev",
       .choices = EntryChoices(Catalogue::Channel),
       .read = BoxOption(4, Catalogue::Channel)},
      {.name = "--blue",
       .value = "TEXT",
       .about = "text pole modré složky vlastních barev",
       .choices = EntryChoices(Catalogue::Channel),
       .read = BoxOption(5, Catalogue::Channel)},
      {.name = "--custom-colours",
       .value = "0|1",
       .help = "Vlastní barvy",
       .man = R"(\(lqVlastní barvy\(rq unticked or ticked.)",
       .choices = Choices({"0", "1"}),
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // The comparison is with the text, so 01 or true is refused. After this check anything
         // that is not "1" must be "0".
         if (value != "0" && value != "1") return Expected("čeká se 0 nebo 1");
         // An explicit 0 is not the same as leaving the option out: it stores false in the
         // optional and so overrides a recipe with custom colours on, while an empty optional
         // keeps the recipe's value.
         o.settings.customColours = value == "1";
         return {};
       }},
      {.name = "--zoom-x",
       .value = "N",
       .help = "zvětšení osy X, celé číslo od " + Text(kZoomMin) + " do " + Text(kZoomMax),
       .man = "The zoom of an axis: a whole number from " + Text(kZoomMin).replace(0, 1, "\\-") +
              " to " + Text(kZoomMax) + ", the sliders' range.",
       .swept = AnimatedSetting::ZoomX,
       .read = ZoomOption(&SettingOverrides::zoomX)},
      {.name = "--zoom-y",
       .value = "N",
       .help = "zvětšení osy Y",
       .swept = AnimatedSetting::ZoomY,
       .read = ZoomOption(&SettingOverrides::zoomY)},
      {.name = "--centre",
       .value = "X,Y",
       .help = "ruční střed (bez volby automatický střed uprostřed obrázku)",
       .man = R"(A manual centre.
Without it the centre is automatic: the middle of the picture.
X is the text before the first comma, Y the text after it, each read as
its box reads it (see below).)",
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // Each side of the first comma as its box reads it.
         const std::size_t comma = value.find(',');
         // The comma is the one thing asked for. A side without a number is not an error but
         // counts as 0, as in the window's box, so a value of a lone comma is the centre 0,0.
         if (comma == std::string_view::npos) return Expected("čeká se X,Y, například 320,240");
         // TextToNumber is used directly, without the strict test of ReadDecimal, because these
         // two boxes take any text. Each number is then narrowed to the float the setting holds.
         o.settings.centre = {ToSingle(TextToNumber(value.substr(0, comma))),
                              ToSingle(TextToNumber(value.substr(comma + 1)))};
         return {};
       }},
      {.name = "--scatter-x",
       .value = "TEXT",
       .help = "odchylka X",
       .man = R"(The scatter box (\(lqOdchylka \(+-\(rq) of an axis, any text, kept as typed.)",
       .swept = AnimatedSetting::ScatterX,
       .read = ScatterOption(6)},
      {.name = "--scatter-y",
       .value = "TEXT",
       .help = "odchylka Y",
       .swept = AnimatedSetting::ScatterY,
       .read = ScatterOption(7)},
      {.name = "--increment-1",
       .value = "TEXT",
       .help = "přírůstek čítače C1 (krok TEXT, násobek 1)",
       .man = R"(The amount added to the counter C1 or C2 on every pass; the text goes into
the recipe as the counter dialog's step with the multiplier 1.
.PP
.RS
The centre, the scatter and the steps are read as the window's boxes read
them: the number at the start of the text, blanks skipped anywhere,
.B .
as the decimal point, an exponent after
.B E
or
.BR D ,
.BR &H " and " &O
for hexadecimal and octal; a text without a number is 0, and a number
beyond the float range the largest float of its sign.
So
.BR "\(dq 5\(dq" ,
.B 5abc
and
.B &H5
are 5, 5 and 5.
.RE)",
       .swept = AnimatedSetting::Increment1,
       .read = IncrementOption(&SettingOverrides::increment1)},
      {.name = "--increment-2",
       .value = "TEXT",
       .help = "přírůstek čítače C2\n"
               "X, Y, odchylky a kroky se čtou jako v jejich polích okna:\n"
               "číslo na začátku textu, mezery se přeskakují, také &H10\n"
               "a &O17; text bez čísla je 0",
       .swept = AnimatedSetting::Increment2,
       .read = IncrementOption(&SettingOverrides::increment2)},
      {.name = "--size",
       .value = "ŠxV",
       .help = "velikost obrázku v bodech, nejvýše " + Text(kCanvasMaxSide) +
               " na stranu,\n"
               "pokud na obrázek stačí paměť (nejvýše tři čtvrtiny\n"
               "operační paměti)",
       .manValue = R"(\fIW\fRx\fIH\fR)",
       .man = "The picture size in pixels, each side at least 1 and at most " +
              Text(kCanvasMaxSide) + R"(, as far
as memory allows: a render may take at most three quarters of the machine's
physical memory (4 GiB when the system does not tell it), and a larger
picture is refused with the memory it needs and the limit.)",
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // The sides may be parted by a small or a capital x. They are decimals and are not
         // rounded here, so 640.5x480 is passed on with its fraction.
         const auto size = ReadPair(value, "xX");
         if (!size) return Expected("čeká se ŠÍŘKAxVÝŠKA, například 640x480");
         const auto [w, h] = *size;
         // Tested before the upper limit, so each kind of mistake gets its own message: a side of
         // 0 is told about the least size and not about the largest.
         if (!(w >= 1 && h >= 1)) return Expected("strana obrázku musí být nejméně 1");
         // This looks at the sides alone. Whether the memory is enough is checked when the picture
         // is drawn, so a size taken here can still be refused later.
         if (!RenderSizeWithinLimits(w, h)) {
           return Expected("obrázek je příliš velký (nejvýše " + Text(kCanvasMaxSide) +
                           " bodů na stranu)");
         }
         o.settings.size = {w, h};
         return {};
       }},
      {.name = "--scale",
       .value = "K",
       .help = "obrazec K-krát větší (K kladné desetinné číslo): velikost\n"
               "obrázku, zvětšení, ruční střed a odchylky krát K; ostatní\n"
               "volby nastavení platí pro obrázek před zvětšením. K se\n"
               "zaokrouhlí na nejbližší číslo float, strany obrázku na celé\n"
               "body (polovina k sudému), zvětšení a odchylky se násobí\n"
               "při kreslení a součin se zaokrouhlí na float; recept\n"
               "výsledku nese K v poli Scale",
       .about = "obrazec K-krát větší",
       .man = R"(Draw the figure K times larger (K a positive decimal): the picture size,
the zooms, a manual centre and the scatter are multiplied by K, so the
figure fills the larger picture as it filled the small one.
The other settings are those of the picture before it is scaled.
K is rounded to the nearest 32-bit float; each side of the picture is the
canvas's side times K rounded to a whole pixel (halves to even, at least
1); a manual centre is the centre times K, and the zooms and the scatter
are multiplied as the passes take them, each product worked out in double
and rounded once to a float.
The formulas that take the canvas's size (X and Y formula 7) keep the
canvas the figure was scaled from, so the figure keeps its shape.
The recipe of the result keeps the settings, K and that canvas (fields
.BR Scale ", " ScaledFromWidth ", " ScaledFromHeight ),
so
.B \-\-verify
and
.B \-\-recipe
draw it again; the window does not draw on in such a picture.)",
       .conflicts = {{"--print",
                      "Volby --scale a --print nelze použít spolu: --print velikost obrazce "
                      "počítá sama."}},
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // Read by ParseExact and not by the window's rules, as there is no box for the scale. The
         // value must therefore be a number as a whole, with nothing after it.
         const std::optional<double> scale = ParseExact<double>(value);
         // K is drawn as a float: one that rounds to 0 or is past the
         // largest float is no scale either.
         if (!scale || !(*scale <= std::numeric_limits<float>::max()) || !(ToSingle(*scale) > 0)) {
           return Expected("čeká se kladné desetinné číslo, například 3 nebo 2.5");
         }
         // The double is stored as read, although the test above looked at its float: the test
         // makes sure that rounding it to a float later gives a finite scale above 0.
         o.scale = *scale;
         return {};
       }},
      {.name = "--print",
       .value = "ŠxV{mm,cm,in}",
       .help = "obrázek na stránku tisku, například 40x30cm, při --dpi\n"
               "(bez volby " +
               Text(kDefaultPrintDpi) +
               "): strany stránky v bodech zaokrouhlené\n"
               "na celé, obrazec co největší se stranami v poměru plátna\n"
               "receptu, uprostřed, kolem pozadí; dpi se zapíše do obrázku",
       .about = "obrázek na stránku tisku, například 40x30cm",
       .manValue = R"(\fIW\fRx\fIH\fR{\fBmm\fR,\fBcm\fR,\fBin\fR})",
       .man = R"(A picture for print: the page, for example
.BR 40x30cm ,
at the resolution of
.B \-\-dpi
()" + Text(kDefaultPrintDpi) +
              R"( without it), each side in pixels rounded to a whole number (halves to
even).
The figure is scaled as by
.B \-\-scale
with K the smaller of the page's sides over the canvas's (rounded to a
float), so it fits with its aspect kept, centred; the rest is background.
The resolution is written into the file; a side is at most a kilometre.
Not with
.BR \-\-scale ,
nor for an animation.)",
       .fit = OptionFit::Picture,
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // Stored before it is checked, unlike in the other readers: a bad value leaves o.print
         // empty even when an earlier --print had filled it. The error returned then ends the
         // matter.
         o.print = ReadPrintSize(value);
         if (!o.print) {
           return Expected(
               "čeká se ŠÍŘKAxVÝŠKA s jednotkou mm, cm nebo in, například 40x30cm, "
               "strana nejvýše 1 km");
         }
         return {};
       }},
      {.name = "--background",
       .value = "BARVA",
       .help = "barva pozadí: číslo červená + 256 × zelená + 65536 × modrá,\nnebo #RRGGBB",
       .manValue = R"(\fICOLOUR\fR)",
       .man = R"(The background colour: a colour number red + 256 \(mu green + 65536 \(mu
blue (0 to )" +
              Text(kLargestColour) +
              R"(), or
.BI # RRGGBB\fR.)",
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // ReadColour gives red + 256 * green + 65536 * blue for both spellings, so #0000FF and
         // 16711680 are the same blue, and the recipe need not know which was typed.
         const auto colour = ReadColour(value);
         if (!colour) {
           return Expected("čeká se číslo barvy od 0 do " + Text(kLargestColour) + " nebo #RRGGBB");
         }
         o.settings.background = *colour;
         return {};
       }},
      {.name = "--recipe",
       .value = "SOUBOR",
       .help = "nastavení z receptu obrázku PNG, videa MP4, WebM či GIF nebo\n"
               "z textového souboru s receptem (podle prvního řádku,\n"
               "ne podle názvu);\n"
               "volby ho přepíší.\n"
               "Recept, jehož obrázek nebyl nakreslen s jedním nastavením\n"
               "(Changed 1), vypíše varování: kreslí se obrazec nastavení\n"
               "při uložení, ne ten obrázek",
       .about = "nastavení z receptu obrázku, videa nebo textového souboru",
       .manValue = R"(\fIFILE\fR)",
       .man = R"(Start from the recipe of a PNG written by
.B kresmar
or
.BR kresmar\-render ,
or from a recipe kept as a text file (as
.B \-\-print\-recipe
writes it, edited by hand if need be): its settings, its seed and the state
its drawing started from.
The file's first bytes decide which it is (the PNG signature or the line
.BR "Kresmar recipe 1" ),
not its name; a text file is UTF\-8 of at most 1 MiB, lines may end in CR LF
and a byte order mark is skipped.
The file is read once, so a pipe, a named pipe or
.B /dev/stdin
will do;
.B \-
reads standard input (a PNG, a video or a recipe text).
The options above override the recipe's values.
A recipe whose picture was not drawn with one set of settings (a setting
changed while it was drawn:
.B Changed 1
in the recipe) draws the figure of the settings at the save, not that
picture; a warning on standard error says so.
A recipe's pass count is drawn as it stands (see
.BR \-\-work\-limit ).)",
       .kind = OptionValue::File,
       .read = FileOption(&RenderOptions::recipePath, "čeká se název souboru")},

      // Drawing.
      {.name = "--passes",
       .value = "N",
       .help = "počet průchodů. Bez volby s --recipe počet z receptu,\n"
               "jinak jeden celý cyklus: dokud nejsou oba čítače ve stejném\n"
               "průchodu opět na 0 (nejvýše " +
               Text(kCycleLimit) + " průchodů)",
       .man = R"(The number of passes to draw.
Without it, with
.BR \-\-recipe ,
the recipe's pass count; otherwise one whole cycle: until both counters are
back at 0 on the same pass, at most )" +
              Text(kCycleLimit) + R"( passes.
A longer cycle is refused with a message that names
.BR \-\-passes .
A pass count whose random numbers drawn (two a pass, three with colour
scheme 4) would not fit 64 bits is refused with exit status 2 before
anything is drawn.)",
       .group = G::Drawing,
       .swept = AnimatedSetting::Passes,
       .read = CountOption([](RenderOptions& o) { return &o.passes; })},
      {.name = "--work-limit",
       .value = "N",
       .help = "nejvýše N průchodů spočítaných jeden po druhém u obrázku\n"
               "nebo snímku (obrazec, který se opakuje, se počítá jen do\n"
               "konce prvního společného cyklu čítačů); bez volby " +
               Text(kDefaultWorkLimit) + ",\nplatí i pro --verify a recept z --recipe",
       .about = "nejvýše průchodů spočítaných jeden po druhém",
       .man = R"(The most passes a picture, or a frame of an animation, works out one by
one; default )" +
              Text(kDefaultWorkLimit) +
              R"( (about ten minutes on one core).
A figure whose points do not depend on the random numbers repeats with its
counters and is worked out only to the end of their first joint cycle,
however many passes it has; any other works out every pass.
A render (also
.B \-\-verify
and a recipe from
.BR \-\-recipe )
whose work is beyond the bound is refused with exit status 2 and a message
naming
.BR \-\-work\-limit ;
a work beyond )" +
              Text(kCycleLimit) + R"( passes is noted on the progress bar.)",
       .group = G::Drawing,
       .use = U::Any,
       .read = CountOption([](RenderOptions& o) { return &o.workLimit; })},
      {.name = "--seed",
       .value = "N",
       .help = "semínko náhodné posloupnosti (odchylka, barvy 4); bez volby\n"
               "semínko z receptu, jinak " +
               Text(kDefaultRenderSeed),
       .man = "The seed of the random sequence (0 to " +
              std::to_string(std::numeric_limits<std::uint64_t>::max()) + R"(), used by the
scatter and by colour scheme 4.
Without it the recipe's seed, or )" +
              Text(kDefaultRenderSeed) + R"( without a recipe.
The seed used is written into the recipe, so the same recipe gives the same
picture on every machine.)",
       .group = G::Drawing,
       .read = CountOption([](RenderOptions& o) { return &o.settings.seed; })},
      {.name = "--threads",
       .value = "N",
       .help = "počet vláken, od 1 do " + Text(kMaxRenderThreads) +
               "; bez volby všechna jádra, která\n"
               "smí program použít. Obrázek je s každým počtem stejný.",
       .about = "počet vláken",
       .man = "The number of threads that draw (1 to " + Text(kMaxRenderThreads) + R"().
Without it, every processor core the program may use.
The picture is the same, byte for byte, with any number of threads; a small
render uses fewer threads than asked for.)",
       .group = G::Drawing,
       .use = U::Any,
       .read = WholeOption<unsigned>(1, kMaxRenderThreads,
                                     [](RenderOptions& o) { return &o.threads; })},

      // Style.
      {.name = "--style",
       .value = "plain|density",
       .help = "plain: každý bod nastaví svůj bod obrázku (výchozí, jako okno);\n"
               "density: body se počítají a obrázek ukazuje, kolik jich kam\n"
               "padlo, tóny barvy bodů nad barvou pozadí",
       .about = "styl obrázku",
       .man = R"(.B plain
(the default): every point sets the pixel it falls on to its colour, as in
the window.
.BR density :
every point is counted in the cell of its pixel it falls on, and each
pixel's tone shows how many points fell there, in the mean colour of those
points over the background; the pixels lit are exactly those of the plain
picture.
A cell's count becomes a tone on a logarithmic curve between the mean count
of the cells hit and the count that 99.9\ % of them do not pass (to within
1/1024 of it); the few cells above it are as bright.
That count, unlike the largest, does not grow with the number of cells, so a
picture drawn larger looks as bright.
A figure drawn K times larger
.RB ( \-\-scale ", " \-\-print )
counts each point over K \(mu K cells (K rounded to a whole number), so
that its curves keep their weight on paper; its lit pixels are then those
that the squares reach, and a pixel's colour is the mean of the points
within their reach.
Brought down to its own size in linear light, a render at 2\(mu or 4\(mu
differs from the render at 1\(mu by about 4 levels of 255 per channel over
the lit pixels for a cloud of scatter and about 11 for thin curves (whose
half-covered pixels go through the gamma after their cells are averaged),
and is 0.5 to 7\ % darker.
The recipe names this rule
.RB ( DensityTones " 2)."
A recipe of an earlier release, which does not, keeps its rule: the largest
count is the top and a point counts in one cell, so that its picture draws
again pixel for pixel.)",
       .group = G::Style,
       .output = OptionOutput::Pixels,
       .choices = Choices({"plain", "density"}),
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         if (value != "plain" && value != "density") return Expected("čeká se plain nebo density");
         // Plain stores false and does not just leave the field alone, so that a later --style
         // plain takes back an earlier --style density: the last value given holds.
         o.style.density = value == "density";
         return {};
       }},
      {.name = "--supersample",
       .value = "K",
       .help = "u density K × K počítadel na bod obrázku (" + Text(kMinSupersample) + " až " +
               Text(kMaxSupersample) + ", výchozí " + Text(kDefaultSupersample) +
               "):\n"
               "hladké okraje",
       .man = R"(With
.BR density ,
K \(mu K cells per pixel ()" +
              Text(kMinSupersample) + " to " + Text(kMaxSupersample) + ", default " +
              Text(kDefaultSupersample) + R"(), averaged down: smooth edges.
The buffer takes 24 + 4 \(mu K\(mu K bytes per pixel, rounded up to 8
(40 bytes at K = 2: 2.5 GiB at 8192 \(mu 8192; 88 bytes at K = 4: 5.5 GiB),
and the picture 12 more.)",
       .group = G::Style,
       .output = OptionOutput::Pixels,
       .choices = WholeChoices(kMinSupersample, kMaxSupersample),
       .read = WholeOption<int>(kMinSupersample, kMaxSupersample,
                                [](RenderOptions& o) { return &o.style.supersample; })},
      {.name = "--gamma",
       .value = "G",
       .help = "u density gama tónové křivky (větší než 0, nejvýše " + Text(kMaxGamma) +
               ",\n"
               "výchozí " +
               Text(kDefaultGamma) + "); větší gama zvedá slabé tóny",
       .man = R"(With
.BR density ,
the gamma of the tones (above 0, at most )" +
              Text(kMaxGamma) + ", default " + Text(kDefaultGamma) + R"(): a larger gamma
lifts the faint tones.)",
       .group = G::Style,
       .output = OptionOutput::Pixels,
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // The check and the message share kMaxGamma. The result is a float above 0, so no later
         // step has to deal with a gamma of 0.
         const auto gamma = ReadPositive(value, kMaxGamma);
         if (!gamma) return Expected(PositiveExpected(kMaxGamma));
         o.style.gamma = *gamma;
         return {};
       }},
      {.name = "--brightness",
       .value = "B",
       .help = "u density jas (větší než 0, nejvýše " + Text(kMaxBrightness) + ", výchozí " +
               Text(kDefaultBrightness) + ")",
       .man = R"(With
.BR density ,
the brightness (above 0, at most )" +
              Text(kMaxBrightness) + ", default " + Text(kDefaultBrightness) + ").",
       .group = G::Style,
       .output = OptionOutput::Pixels,
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // The same pattern as for the gamma, with its own upper bound; a brightness of 0 is
         // refused.
         const auto brightness = ReadPositive(value, kMaxBrightness);
         if (!brightness) return Expected(PositiveExpected(kMaxBrightness));
         o.style.brightness = *brightness;
         return {};
       }},
      {.name = "--density",
       .value = "D",
       .help = "D průchodů na bod obrázku místo --passes, takže obrázek\n"
               "dvojnásobné šířky a výšky dostane čtyřikrát víc průchodů\n"
               "a vypadá stejně",
       .about = "D průchodů na bod obrázku místo --passes",
       .man = R"(D passes per pixel of the picture instead of
.BR \-\-passes ,
so that a picture twice as wide and high draws four times the passes and
looks the same. A figure without scatter and colour scheme 4 repeats once
its counters do: its cycle is then drawn once and counted as many times as
the passes go round it, exactly as drawing them all.
In the density style a pass count shorter than the counters' first repeat
is drawn with a warning that the figure is not whole.)",
       .group = G::Style,
       .output = OptionOutput::Pixels,
       .conflicts = {{"--passes",
                      "Volby --passes a --density nelze zadat spolu: obě určují počet průchodů."}},
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // The number is kept per pixel and not turned into passes here, because the picture's
         // size may still come from an option further on or from a recipe. At 640x480 a D of 10
         // means 307200 * 10 = 3072000 passes.
         const auto perPixel = ReadPositive(value, kMaxPassesPerPixel);
         if (!perPixel) return Expected(PositiveExpected(kMaxPassesPerPixel));
         o.style.perPixel = *perPixel;
         return {};
       }},
      {.name = "--depth",
       .value = "8|16",
       .help = "bitů na barevnou složku PNG (výchozí 8); 16 zachová jemné\n"
               "tóny hustotního obrázku",
       .man = R"(Bits per channel of a PNG (default 8); 16 keeps the fine tones of a density
picture.)",
       .group = G::Style,
       .use = U::Output,
       .fit = OptionFit::Picture,
       .output = OptionOutput::Pixels,
       .choices = Choices({"8", "16"}),
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // Compared as text, so 08 or 16.0 is refused; past this line the value can only be one of
         // the two.
         if (value != "8" && value != "16") return Expected("čeká se 8 nebo 16");
         o.style.depth = value == "8" ? 8 : 16;
         return {};
       }},

      // Checks and output.
      {.name = "--verify",
       .value = "OBRÁZEK.png",
       .help = "nakreslí obrázek znovu podle jeho receptu a porovná ho\n"
               "s body obrázku: návratový kód 0, když se shoduje každý bod,\n"
               "jinak 1 a počet odlišných bodů; výstupní soubor se nezadává",
       .about = "porovná obrázek s jeho receptem",
       .manValue = R"(\fIPICTURE.png\fR)",
       .man = R"(Draw the picture again from its own recipe and compare the result with the
picture's pixels, without writing anything.
Prints \(lqshodný\(rq and exits with 0 when every pixel is the same;
otherwise exits with 1 and the number of differing pixels (after the
warning about
.BR "Changed 1" ,
if the recipe says so).
No output file is given, and no setting, no
.B \-\-recipe
and no
.BR \-\-passes :
the recipe alone decides.)",
       .group = G::Output,
       .use = U::Check,
       .conflicts = {{"--print-recipe", "Volby --verify a --print-recipe nelze použít spolu."}},
       .kind = OptionValue::File,
       .read = FileOption(&RenderOptions::verifyPath, "čeká se název souboru PNG")},
      {.name = "--print-recipe",
       .value = "SOUBOR",
       .help = "vypíše recept obrázku PNG (videa nebo textového souboru)\n"
               "na standardní výstup, tak jak je uložen",
       .manValue = R"(\fIFILE\fR)",
       .man = R"(Write the recipe of a PNG (or a recipe text file) to standard output as it
is stored, and exit: 0 when it is a valid recipe; 1, after writing it, when
it is not, with the reason on standard error.
No setting, no output option and no
.B \-\-recipe
or
.B \-\-passes
are taken with it.)",
       .group = G::Output,
       .use = U::Check,
       .kind = OptionValue::File,
       .read = FileOption(&RenderOptions::printPath, "čeká se název souboru")},
      {.name = "--strict",
       .help = "recept s Changed 1 je chyba: nic se nekreslí ani neuloží",
       .man = R"(A recipe with
.B Changed 1
is an error: exit 1, nothing drawn, nothing written.)",
       .group = G::Output,
       .use = U::Any,
       .read = Flag(&RenderOptions::strict)},
      {.name = "--quiet",
       .help = "bez ukazatele průběhu a bez varování",
       .man = "No progress bar and no warnings; errors are still reported.",
       .group = G::Output,
       .use = U::Any,
       .withEncode = true,
       .read = Flag(&RenderOptions::quiet)},
      {.name = "--dpi",
       .value = "N",
       .help = "rozlišení zapsané do obrázku pro tisk, v bodech na palec\n(1 až " + Text(kMaxDpi) +
               "; bez volby " + Text(kPictureDpi) + " jako v okně)",
       .about = "rozlišení zapsané do obrázku, v bodech na palec",
       .man = R"(The resolution written into the picture for print, in dots per inch (1 to
)" + Text(kMaxDpi) +
              R"(): the PNG's pHYs chunk and the BMP header.
Without it )" +
              Text(kPictureDpi) + R"(, as the window writes.
An SVG without
.B \-\-print
is the picture at this resolution; with
.B \-\-print
its page is in millimetres, and this option is refused.)",
       .group = G::Output,
       .use = U::Output,
       .fit = OptionFit::Picture,
       .read = WholeOption<int>(1, kMaxDpi, [](RenderOptions& o) { return &o.dpi; })},
      {.name = "--compression",
       .value = "N",
       .help = "komprese PNG od " + Text(kMinPngCompression) +
               " (nejrychlejší, největší soubor) do " + Text(kMaxPngCompression) +
               "\n"
               "(nejmenší soubor, nejpomalejší); bez volby " +
               Text(kPngCompression),
       .about = "komprese PNG",
       .man = "The zlib level of a PNG's pixels, " + Text(kMinPngCompression) +
              R"( (stored: the fastest save, the largest
file) to )" + Text(kMaxPngCompression) +
              R"( (the smallest file, the slowest save).
Without it )" +
              Text(kPngCompression) +
              R"(, which saves a noisy picture in well under the time of the
higher levels for a file of nearly the same size.
The picture is the same at every level.
The pixels are compressed on the drawing's threads (see
.BR \-\-threads ),
in strips of rows, so the file is the same, byte for byte, with any number
of threads.)",
       .group = G::Output,
       .use = U::Output,
       .fit = OptionFit::Picture,
       .output = OptionOutput::Pixels,
       .choices = WholeChoices(kMinPngCompression, kMaxPngCompression),
       .read = WholeOption<int>(kMinPngCompression, kMaxPngCompression,
                                [](RenderOptions& o) { return &o.compression; })},
      {.name = "--format",
       .value = "png|bmp|svg",
       .help = "formát výstupu: pro VÝSTUP - a pro soubor bez přípony\n"
               ".png, .bmp nebo .svg; příponě nesmí odporovat",
       .about = "formát výstupu",
       .man = R"(The format of the output: for
.B \-
as
.IR OUTPUT ,
and for a file name that ends neither in .png nor in .bmp.
It must not contradict the extension of a name that does.)",
       .group = G::Output,
       .use = U::Output,
       .fit = OptionFit::Picture,
       .choices = Choices({"png", "bmp", "svg"}),
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // The choice goes into formatOption and leaves o.format alone. The reader does not
         // compare it with the output's extension, since options are read one at a time and the
         // output's name is not among what it is given.
         if (value == "png") {
           o.formatOption = OutputFormat::Png;
         } else if (value == "bmp") {
           o.formatOption = OutputFormat::Bmp;
         } else if (value == "svg") {
           o.formatOption = OutputFormat::Svg;
         } else {
           // The three names stand in the chain above, in this message and in the row's value and
           // choices. A new format has to be added to each of them, or the shells would offer what
           // the reader refuses.
           return Expected("čeká se png, bmp nebo svg");
         }
         return {};
       }},

      // Pen plotters.
      {.name = "--join-distance",
       .value = "MM",
       .help = "tah se přeruší, kde je další bod dál než MM milimetrů\n"
               "(výchozí " +
               Text(plot::kDefaultJoinDistance) + "), nebo kde se mění pero",
       .man = R"(The longest step, in millimetres on the paper, that a stroke goes on over
(default )" + Text(plot::kDefaultJoinDistance) +
              R"(); 0 joins only points in the same place.)",
       .group = G::Plot,
       .use = U::Output,
       .output = OptionOutput::Svg,
       .read =
           PlotLength(&PlotOptions::joinDistance, 0, true, 1e6, "čeká se délka v mm, 0 nebo víc")},
      {.name = "--pens",
       .value = "N",
       .help = "počet per (1 až " + Text(plot::kMaxPens) +
               "): barvy bodů se sloučí do N barev;\n"
               "bez volby každá barva své pero, je-li jich nejvýše " +
               Text(plot::kDefaultPens) + ",\njinak " + Text(plot::kDefaultPens) +
               " barev vybraných z bodů (medián řezu)",
       .about = "počet per",
       .man = "The number of pens, 1 to " + Text(plot::kMaxPens) +
              ". Without it each distinct colour is a pen when\nthere are at most " +
              Text(plot::kDefaultPens) + " of them, else " + Text(plot::kDefaultPens) +
              R"(.
When there are more colours than pens, the colours' box is cut at its
median along its longest side until there are N boxes, each pen the mean
colour of its points, and each point takes the nearest pen.)",
       .group = G::Plot,
       .use = U::Output,
       .output = OptionOutput::Svg,
       .read = PlotCount(&PlotOptions::pens, 1, plot::kMaxPens)},
      {.name = "--pen-width",
       .value = "MM",
       .help = "šířka čáry pera (výchozí " + Text(plot::kDefaultPenWidth) + " mm)",
       .man = "The width of a pen's line (default " + Text(plot::kDefaultPenWidth) + ").",
       .group = G::Plot,
       .use = U::Output,
       .output = OptionOutput::Svg,
       .read = PlotLength(&PlotOptions::penWidth, 0, false, 100, "čeká se šířka v mm větší než 0")},
      {.name = "--tolerance",
       .value = "MM",
       .help = "zjednodušení tahů: čára se od bodů odchýlí nejvýše o MM\n(výchozí " +
               Text(plot::kDefaultTolerance) + " mm, 0 nezjednodušuje)",
       .about = "zjednodušení tahů",
       .man = "How far a simplified stroke may be from the points (default " +
              Text(plot::kDefaultTolerance) + R"(; 0 keeps
every point).)",
       .group = G::Plot,
       .use = U::Output,
       .output = OptionOutput::Svg,
       .read =
           PlotLength(&PlotOptions::tolerance, 0, true, 100, "čeká se odchylka v mm, 0 nebo víc")},
      // --help shows the margin with --print, which it goes with.
      {.name = "--margin",
       .value = "MM",
       .helpLabel = "--print ŠxV{mm,cm,in}",
       .help = "stránka SVG; obrazec uprostřed v okrajích --margin MM\n(výchozí " +
               Text(kDefaultMargin) +
               " mm). Bez --print je stránkou obrázek při\n"
               "--dpi (bez volby " +
               Text(kPictureDpi) + "), takže SVG přesně překryje obrázek PNG",
       .about = "okraj stránky SVG s --print",
       .man = R"(With
.BR \-\-print :
the margin on every side of the page (default )" +
              Text(kDefaultMargin) + ").",
       .group = G::Plot,
       .use = U::Output,
       .output = OptionOutput::Svg,
       .read = PlotLength(&PlotOptions::margin, 0, true, 1e6, "čeká se okraj v mm, 0 nebo víc")},
      {.name = "--max-overlap",
       .value = "N",
       .help = "ochrana papíru: čtvereček 1 mm × 1 mm, přes který už šlo N\n"
               "tahů, další tahy přejdou se zvednutým perem",
       .about = "ochrana papíru",
       .man = R"(The ink guard: a square millimetre of paper that N strokes have crossed
takes no more; a later stroke is lifted over it and goes on after it, so
that the pen does not soak and tear the paper where curves bunch.
A stroke counts once for a square, however often it comes back to it.
Without it there is no guard.)",
       .group = G::Plot,
       .use = U::Output,
       .output = OptionOutput::Svg,
       .read = PlotCount(&PlotOptions::maxOverlap, 1, 1000000)},
      {.name = "--plot-speed",
       .value = "MM",
       .help =
           "rychlost plotru v mm/s pro odhad času (výchozí " + Text(plot::kDefaultPlotSpeed) + ")",
       .man = "The plotter's speed in mm/s for the estimated time (default " +
              Text(plot::kDefaultPlotSpeed) + ").",
       .group = G::Plot,
       .use = U::Output,
       .output = OptionOutput::Svg,
       .read = PlotLength(&PlotOptions::plotSpeed, 0, false, 1e6,
                          "čeká se rychlost v mm/s větší než 0")},

      // The program.
      {.name = "--help",
       .shortName = "-h",
       .help = "vypíše tuto nápovědu",
       .man = "Print the help and exit.",
       .group = G::Program,
       .use = U::Any,
       .read = TakenFirst},
      {.name = "--version",
       .shortName = "-v",
       .help = "vypíše verzi",
       .man = "Print the version and exit.",
       .group = G::Program,
       .use = U::Any,
       .read = TakenFirst},

      // Animations.
      {.name = "--animate",
       .value = "NASTAVENÍ=OD:DO",
       .help = "nastavení se po snímcích mění od OD do DO stejnými kroky;\n"
               "volbu lze zadat víckrát pro více nastavení. NASTAVENÍ:\n"
               "increment-1, increment-2, zoom-x, zoom-y, centre-x,\n"
               "centre-y, scatter-x, scatter-y, start-c1, start-c2\n"
               "(počáteční hodnoty čítačů) a passes (obrazec roste)",
       .about = "nastavení se po snímcích mění od OD do DO",
       .manValue = R"(\fISETTING\fR=\fIFROM\fR:\fITO\fR)",
       .man = R"(Moves one setting from FROM in the first frame to TO in the last, in equal
steps; every other setting stays.
SETTING is one of
.BR increment\-1 ", " increment\-2 ,
.BR zoom\-x ", " zoom\-y " (whole numbers, rounded), "
.BR centre\-x ", " centre\-y " (the manual centre), "
.BR scatter\-x ", " scatter\-y ,
.BR start\-c1 ", " start\-c2
(the counters' start values, taken round a whole turn of 360) and
.B passes
(the figure growing).
Given several times, several settings move together; a setting swept may
not also be given by its own option.)",
       .group = G::Animation,
       .use = U::Output,
       .repeats = true,
       .choices = sweepChoices,
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // ReadSweep takes the whole SETTING=FROM:TO apart and checks it; this reader only adds
         // what one value cannot show by itself, namely the sweeps given before it.
         Result<Sweep> sweep = ReadSweep(value);
         // The error is handed on as it is, because it already says what was wrong with the sweep;
         // replacing it with one general message would lose that.
         if (!sweep) return Unexpected(std::move(sweep).error());
         // The option adds up instead of replacing, so the rule that the last value holds does not
         // work here. Two sweeps of one setting would both claim its value in each frame:
         // zoom-x=0:50 followed by zoom-x=10:20 is refused, while a second sweep of zoom-y is
         // taken.
         for (const Sweep& earlier : o.animation.sweeps) {
           if (earlier.setting == sweep->setting) {
             return Expected("nastavení " + std::string(NameOf(sweep->setting)) +
                             " už mění jiná volba --animate");
           }
         }
         // Reached only when no earlier sweep moves this setting, which keeps the settings in the
         // list distinct. The list stays in the order given on the command line.
         o.animation.sweeps.push_back(*sweep);
         return {};
       }},
      {.name = "--frames",
       .value = "N",
       .help = "počet snímků (1 až " + Text(kMaxFrames) + ", výchozí " + Text(kDefaultFrames) + ")",
       .man = "Frames of the animation, 1 to " + Text(kMaxFrames) + " (default " +
              Text(kDefaultFrames) + ").",
       .group = G::Animation,
       .use = U::Output,
       .fit = OptionFit::Animation,
       .read = WholeOption<std::uint32_t>(1, kMaxFrames,
                                          [](RenderOptions& o) { return &o.animation.frames; })},
      {.name = "--loop",
       .help = "smyčka: krok je (DO − OD) / N, snímek po posledním by byl\n"
               "opět první; start-c1 nebo start-c2 od 0 do 360 se uzavře\n"
               "přesně",
       .man = R"(The step becomes (TO \- FROM) / N, so that the frame after the last would be
the first again: with
.B start\-c1
or
.B start\-c2
over
.B 0:360
the loop closes exactly.)",
       .group = G::Animation,
       .use = U::Output,
       .fit = OptionFit::Animation,
       .read = [](std::string_view, RenderOptions& o) -> Result<void> {
         // Only notes the wish. With 0:360 over 36 frames the step is then 360 / 36 = 10, and the
         // last frame is at 350, one step before the first comes round again.
         o.animation.loop = true;
         return {};
       }},
      {.name = "--ease",
       .value = "linear|sine",
       .help = "průběh změny: stejné kroky, nebo pomalu na začátku a na konci",
       .man = "Equal steps (the default), or slow at both ends.",
       .group = G::Animation,
       .use = U::Output,
       .fit = OptionFit::Animation,
       .choices = Choices({"linear", "sine"}),
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // EasingNamed decides which names there are; the message below and the row's choices
         // repeat them and must be kept in step with it.
         const auto easing = EasingNamed(value);
         if (!easing) return Expected("čeká se linear nebo sine");
         o.animation.easing = *easing;
         return {};
       }},
      {.name = "--fps",
       .value = "N",
       .help = "snímků za sekundu videa (1 až " + Text(kMaxFps) + ", výchozí " + Text(kDefaultFps) +
               ")",
       .man = "Frames per second of a video, 1 to " + Text(kMaxFps) + " (default " +
              Text(kDefaultFps) + "); a GIF counts in\nhundredths of a second.",
       .group = G::Animation,
       .use = U::Output,
       .fit = OptionFit::Animation,
       .withEncode = true,
       .read = WholeOption<int>(1, kMaxFps, [](RenderOptions& o) { return &o.animation.fps; })},
      {.name = "--quality",
       .value = "Q",
       .help = "kvalita videa " + Text(kMinQuality) + " až " + Text(kMaxQuality) + " (výchozí " +
               Text(kDefaultQuality) + ", " + Text(kMaxQuality) + " nejlepší)",
       .man = "The quality of an MP4 or WebM, " + Text(kMinQuality) + " to " + Text(kMaxQuality) +
              " (default " + Text(kDefaultQuality) + ", " + Text(kMaxQuality) + " the best).",
       .group = G::Animation,
       .use = U::Output,
       .fit = OptionFit::Animation,
       .withEncode = true,
       .read = WholeOption<int>(kMinQuality, kMaxQuality,
                                [](RenderOptions& o) { return &o.animation.quality; })},
      {.name = "--chroma",
       .value = "420|444|lossless",
       .help = "barvy videa MP4 a WebM: v polovině rozlišení (420, výchozí,\n"
               "přehraje každý přehrávač), v plném (444), nebo přesně (lossless)",
       .about = "barvy videa MP4 a WebM: 420, 444 nebo lossless",
       .man = R"(How an MP4 or a WebM keeps the colours.
.B 420
(the default) keeps them at half the size on each side, which every player
and browser takes; single coloured pixels come out paler.
.B 444
keeps every pixel's colour (H.264 High 4:4:4, VP9 profile 1): mpv, VLC and
ffplay play it, browsers and phones mostly do not.
.B lossless
writes the pixels exactly (RGB, H.264 lossless through x264's RGB encoder
and VP9's lossless mode; --quality does not count): the same players, and a
much larger file.)",
       .group = G::Animation,
       .use = U::Output,
       .fit = OptionFit::Animation,
       .withEncode = true,
       .choices = Choices({"420", "444", "lossless"}),
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // Each name is stored as its own value of VideoColour, the default 420 too, so that a
         // later --chroma 420 undoes an earlier 444.
         if (value == "420") {
           o.animation.colour = VideoColour::Subsampled;
         } else if (value == "444") {
           o.animation.colour = VideoColour::Full;
         } else if (value == "lossless") {
           o.animation.colour = VideoColour::Lossless;
         } else {
           // The values are names and not numbers, so 0420 or 422 ends up here along with any
           // other text.
           return Expected("čeká se 420, 444 nebo lossless");
         }
         return {};
       }},
      {.name = "--frame-range",
       .value = "A:B",
       .help = "nakreslí jen snímky A až B (číslované od 0 jako v celé\n"
               "animaci) jako snímky PNG, například na více počítačích",
       .about = "nakreslí jen snímky A až B",
       .manValue = R"(\fIA\fR:\fIB\fR)",
       .man = R"(Draws frames A to B only (numbered from 0 as in the whole animation), as PNG
frames: machines that share the work draw the same frames, so any split of
the range gives the same film.)",
       .group = G::Animation,
       .use = U::Output,
       .fit = OptionFit::Animation,
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // The range is split at the first colon. A second one stays in the last part, which is
         // then no whole number, so 0:5:9 is refused.
         const std::size_t colon = value.find(':');
         // Without a colon both ends are left empty, so that the one test below covers a missing
         // colon, a bad number and a range turned round. It also keeps substr from being called
         // with npos.
         const auto first = colon == std::string_view::npos
                                ? std::nullopt
                                : ParseExact<std::uint32_t>(value.substr(0, colon));
         const auto last = colon == std::string_view::npos
                               ? std::nullopt
                               : ParseExact<std::uint32_t>(value.substr(colon + 1));
         // Equal ends are allowed and mean a single frame: 5:5 draws frame 5. The emptiness tests
         // come first, so the two values are compared only when both are there.
         if (!first || !last || *first > *last) {
           return Expected("čeká se PRVNÍ:POSLEDNÍ, například 0:59");
         }
         // Both ends belong to the range: 0:59 is 60 frames. Whether the last one lies within the
         // animation is not checked here, as --frames may follow later on the line.
         o.animation.frameRange = std::pair(*first, *last);
         return {};
       }},
      {.name = "--encode",
       .value = "SNÍMKY VIDEO",
       .help = "složí hotové snímky PNG (například 'snimek-%04d.png') do\n"
               "videa, od nejnižšího čísla bez mezery",
       .about = "složí hotové snímky PNG do videa",
       .manValue = R"(\fIPATTERN\fR)",
       .man = R"(Puts the PNG frames that PATTERN names, from the lowest number there to the
highest without a gap, together into the video
.IR OUTPUT ;
a missing frame, or a frame of another animation, is refused.
The video's comment is the first frame's recipe.)",
       .group = G::Animation,
       .use = U::Output,
       .withEncode = true,
       .kind = OptionValue::File,
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // The name must be one that MovieFormatOf takes for numbered PNG frames, such as
         // snimek-%04d.png. The name of a video or of a single picture gives another answer and is
         // refused.
         if (MovieFormatOf(value) != MovieFormat::Frames) {
           return Expected("čeká se název snímků PNG s číslem, například snimek-%04d.png");
         }
         // Only the pattern is stored, although the help shows two words after the option: the
         // video is the output, and it is not part of this value.
         o.animation.encodePattern = std::string(value);
         return {};
       }},

      // Explorations.
      {.name = "--explore",
       .value = "N",
       .help = "najde N obrazců s nastavením zvoleným náhodně (vzorce, barvy,\n"
               "zvětšení, střed, přírůstky, odchylka, pozadí), nudné vyřadí\n"
               "(prázdné, tečka, přímka, šum, už viděné) a zapíše je do\n"
               "prázdné nebo nové SLOŽKY jako 001.png, 002.png, ... s recepty\n"
               "a přehled sheet.png s čísly (když se žádný nehodí, nezapíše\n"
               "nic a skončí kódem 1). Zadaná nastavení platí pro\n"
               "všechny obrazce; --seed je semínko průzkumu (bez volby nové,\n"
               "vypíše se), --passes průchody každého obrazce (bez volby\n" +
               Text(kDefaultExplorePasses) +
               ", s --around průchody obrázku),\n"
               "--size a --style jako jinde",
       .about = "najde N obrazců s nastavením zvoleným náhodně",
       .man = R"(Find N figures with settings chosen at random (the formulas, the colours,
the zooms, the centre, the increments, the scatter, the background), leave
out the dull ones (empty, a dot, a line, noise, one seen already) and write
them into the empty or new folder
.I OUTPUT
as 001.png, 002.png, ... with their recipes, and a contact sheet sheet.png
with their numbers.
When no figure is worth keeping, nothing is written (a folder made for it is
removed again) and the exit status is 1.
The settings given hold for every figure;
.B \-\-seed
is the seed of the exploration (without it a new one, which is printed),
.B \-\-passes
the passes of each figure (without it )" +
              Text(kDefaultExplorePasses) + R"(, with
.B \-\-around
those of the picture).)",
       .group = G::Explore,
       .use = U::Output,
       .read = WholeOption<std::uint64_t>(1, kMaxExploreFigures,
                                          [](RenderOptions& o) { return &o.explore.figures; })},
      {.name = "--around",
       .value = "OBRÁZEK.png",
       .help = "obměny obrazce z obrázku: vzorce os zůstávají",
       .manValue = R"(\fIPICTURE.png\fR)",
       .man = R"(Variations of the figure of a picture: the formulas of the axes stay.)",
       .group = G::Explore,
       .use = U::Output,
       .kind = OptionValue::File,
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // Does the same as FileOption, which cannot be used because it takes members of
         // RenderOptions itself, while this field lies in o.explore. The picture is not opened
         // here.
         if (value.empty()) return Expected("čeká se název souboru");
         o.explore.around = std::string(value);
         return {};
       }},
      {.name = "--strength",
       .value = "S",
       .help =
           "síla obměn nad 0 až 1: od postrčení po skok (bez volby " + Text(kDefaultStrength) + ")",
       .man = "How far the variations go, above 0 to 1: from a nudge to a leap (default " +
              Text(kDefaultStrength) + ").",
       .group = G::Explore,
       .use = U::Output,
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // ReadDecimal refuses infinities and whatever is no number as a whole, so the comparisons
         // below need to look at the range alone.
         const std::optional<double> strength = ReadDecimal(value);
         // 0 is refused, as a variation of no strength would repeat the picture; 1 is the furthest
         // and allowed.
         if (!strength || !(*strength > 0 && *strength <= 1)) {
           return Expected("čeká se číslo nad 0 a nejvýše 1");
         }
         o.explore.strength = *strength;
         return {};
       }},
      {.name = "--vary",
       .value = "SEZNAM",
       .help = "mění jen nastavení ze seznamu, například zoom-x,increment-2",
       .manValue = R"(\fILIST\fR)",
       .man = R"(Vary only the settings of the list, for example
.BR zoom\-x,increment\-2 .)",
       .group = G::Explore,
       .use = U::Output,
       .choices = exploreChoices,
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         // `auto` is a result with either the list of settings or an error. The error is passed on
         // unchanged, as ReadExploreSettings knows which name in the list it did not take.
         auto settings = ReadExploreSettings(value);
         if (!settings) return Unexpected(std::move(settings).error());
         // The list replaces that of an earlier --vary and is not joined to it: several settings
         // go into one value, parted by commas.
         o.explore.vary = std::move(*settings);
         return {};
       }},
      {.name = "--grid",
       .value = "NASTAVENÍ[,NASTAVENÍ2]",
       .help = "řada N obrázků s nastavením po krocích dolů a nahoru\n"
               "(N liché, uprostřed původní obrazec), se dvěma mřížka N × N.\n"
               "Nastavení: colour-scheme, red, green, blue, custom-colours,\n"
               "zoom-x, zoom-y, centre-x, centre-y, increment-1,\n"
               "increment-2, scatter-x, scatter-y, background",
       .about = "řada nebo mřížka obrázků s nastavením po krocích",
       .manValue = R"(\fISETTING\fR[,\fISETTING2\fR])",
       .man = R"(A row of N pictures with the setting in steps down and up (N odd, the
original figure in the middle); with two settings a grid of N \(mu N.)",
       .group = G::Explore,
       .use = U::Output,
       .choices = exploreChoices,
       .read = [](std::string_view value, RenderOptions& o) -> Result<void> {
         auto settings = ReadExploreSettings(value);
         if (!settings) return Unexpected(std::move(settings).error());
         // One setting gives a row and two give a grid of rows and columns; there is no third
         // direction to lay out a further one. --vary, which uses the same list reader, has no
         // such limit.
         if (settings->size() > 2) return Expected("mřížka mění jedno nebo dvě nastavení");
         o.explore.grid = std::move(*settings);
         return {};
       }},
  };
}

}  // namespace

// The table is built on the first call and not at program start, because MakeTable calls functions
// of other sources, whose static data might not be ready by then. C++ makes this first call safe
// from several threads. Nothing changes the vector afterwards, so pointers to its rows, as RowsOf
// and FindOption give them, hold until the program ends.
const std::vector<OptionRow>& RenderOptionTable() {
  static const std::vector<OptionRow> table = MakeTable();
  return table;
}

// Looks up one option by its long or short name, dashes included, and gives null when there is
// none. The whole name must match: there are no shortened names, and a =value must be cut off
// before the call.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : RenderOptionTable()) {
    // The test for an empty short name matters because few rows have one: without it an empty
    // `name` would match the first row that has no short name.
    if (row.name == name || (!row.shortName.empty() && row.shortName == name)) return &row;
  }
  return nullptr;
}

// The order here is the order of the sections in the help and the man page, whatever the order of
// the groups in the table. A group left out would drop its options from both texts, while the
// completion scripts, which walk the table itself, would still offer them.
const std::vector<OptionGroupText>& RenderOptionGroups() {
  // A group with an empty title, as the program's own options have, gets no heading in the help.
  // One part of the plotters' text uses the raw string delimiter roff because it contains a
  // closing bracket followed by a quotation mark, which would end a plain raw string early. The
  // man texts are roff, so a literal minus is written \- in them.
  static const std::vector<OptionGroupText> groups = {
      {.group = G::Settings,
       .title = "Nastavení (bez nich platí výchozí nastavení programu po spuštění):",
       .manTitle = "Settings"},
      {.group = G::Drawing, .title = "Kreslení:", .manTitle = "Drawing"},
      {.group = G::Style, .title = "Styl obrázku:", .manTitle = "Style"},
      {.group = G::Output, .title = "Kontrola a výstup:", .manTitle = "Checks and output"},
      {.group = G::Plot,
       .title = "Plotr (VÝSTUP .svg nebo --format svg): body průchodů v jejich pořadí jako tahy\n"
                "pera, jedna vrstva Inkscape na pero, od světlého k tmavému; recept je v "
                "metadatech\n"
                "(--recipe, --print-recipe, --verify ho čtou). Obrazec, který se opakuje, se\n"
                "kreslí jednou dokola; obrazec s odchylkou jako tečky, jedna na bod.",
       .footnote =
           "Na standardní chybový výstup vypíše počet tahů, délku čar s perem dole a nahoře\n"
           "v metrech a odhad času kreslení (bez --quiet).\n",
       .manTitle = "Pen plotters",
       .manIntro = R"(An output whose name ends in
.B .svg
(or
.BR "\-\-format svg" )
is the figure as paths for a pen plotter, not pixels.
The points of the passes, in their order, are joined into strokes; a stroke
breaks where the next point is farther away than
.B \-\-join\-distance
or takes another pen.
The points' colours are reduced to pens, one Inkscape layer per pen
(\fBinkscape:groupmode="layer"\fR, labelled with its number and colour),
ordered light to dark, with round caps, no fills and no transforms.
A figure that repeats itself is drawn once round its cycle: the passes that
make its picture, so the pen does not retrace it.
A figure with scatter has no line to follow: each of its points is a dot, a
dash half a pen's width long.
Each stroke is simplified (Douglas\(enPeucker) within
.BR \-\-tolerance ,
and the strokes of each pen are put in an order that shortens the travel
with the pen up: from the paper's corner, the nearest end of a stroke next
(the stroke reversed when that is its far end), then 2-opt over runs of up
to 48 strokes.
Without
.B \-\-print
the page is the picture itself at
.B \-\-dpi
()" + std::to_string(kPictureDpi) +
                   R"roff( without it), so the SVG lies exactly over the plain render; with it the
page is that size, in millimetres, and the figure is fitted inside the
margins and centred.
The file carries the recipe and the plot's settings in its
.BR <metadata> :
.BR \-\-print\-recipe " and " \-\-recipe
read it, and
.B \-\-verify
draws the SVG again and compares it byte for byte.
The file is the same on any number of threads and on every run.
Its points are worked out and kept on one thread; at 256 bytes a point a
figure whose points would take more than a render may (see
.BR \-\-size )
is refused before any is.
Unless
.BR \-\-quiet ,
a line on standard error gives the strokes, the length drawn with the pen
down and travelled with it up (in metres, also before the ordering) and the
time a plotter takes at
.BR \-\-plot\-speed .
Options of a picture's pixels
.RB ( \-\-style ", " \-\-depth ", " \-\-compression " and the density's)"
do not go with an SVG, and these go only with one:)roff"},
      {.group = G::Program, .manTitle = "Help and version"},
      {.group = G::Animation,
       .title = "Animace (VÝSTUP .mp4, .webm, .gif nebo snímky PNG s číslem, např. "
                "snimek-%04d.png):",
       .afterword =
           "Snímky se kreslí na všech vláknech (--threads) a každý je bod po bodu týž jako\n"
           "samotný obrázek svého receptu. Každý snímek PNG nese svůj recept (nakreslí ho znovu "
           "sám) a recept celé animace;\n"
           "video (MP4, WebM i GIF) nese recept animace ve značce comment: --recipe VIDEO\n"
           "nakreslí jeho první snímek nebo (s VÝSTUPEM animace) celou animaci znovu. GIF se\n"
           "opakuje stále dokola a má jednu paletu pro celou animaci.\n",
       .manTitle = "Animations",
       .manIntro = R"(An
.I OUTPUT
ending in
.BR .mp4 " (H.264), " .webm " (VP9) or " .gif ,
or a PNG name with a printf\-style frame number such as
.BR frame\-%04d.png ,
is an animation (a literal percent sign is written
.BR %% ).
Its frames are drawn on every thread
.RB ( \-\-threads )
and each is, pixel for pixel, the picture that its own recipe draws alone.
Each PNG frame carries its recipe, with the animation's lines
.RB ( AnimationSweeps ", " AnimationFrames ", " AnimationLoop ,
.BR AnimationEase ", " AnimationFrame ),
which readers that do not know them skip.
A video carries the recipe of its first frame with those lines in its
.B comment
tag (in a GIF, its comment extension):
.B \-\-recipe
of a video or a frame draws that frame alone, or with an animation as
.I OUTPUT
the whole animation again, and
.B \-\-print\-recipe
prints it.
A GIF repeats for ever with one palette chosen from all its frames
(FFmpeg's palettegen and paletteuse filters).
An MP4 needs an even width and height (H.264 keeps the colours at half
the size on each side, which also softens single coloured pixels a little;
a WebM likewise).
MP4 and WebM take at most 16384 pixels a side, a GIF 65535; a GIF shows
at most 100 frames a second (its frame times are hundredths of a second).
These are checked before the first frame is drawn.
A video is written under a temporary name and appears under its own only
once it is complete: a failed encoder, a missing codec or a full disk leaves
no file under that name, and an interrupt (SIGINT, SIGTERM, SIGHUP) leaves
none at all.
A link to a file as the video's name replaces that file; a pipe, a device or
a folder is refused.)"},
      {.group = G::Explore,
       .title = "Průzkum: kresmar-render --explore N [volby] SLOŽKA",
       .manTitle = "Explorations",
       .manIntro = R"(.B kresmar\-render \-\-explore
.I N
.RI [ options ]
.I FOLDER
looks for figures worth seeing and writes them into
.IR FOLDER .
Of the other options, the settings and
.BR \-\-seed ", " \-\-passes ", " \-\-size ", " \-\-style ,
.BR \-\-threads " and " \-\-quiet
go with it; no output option, no
.BR \-\-recipe ", " \-\-density ", " \-\-scale " or " \-\-print .)"},
  };
  return groups;
}

// The text ends with a newline, and RenderHelpText adds another, which leaves a blank line before
// the first group. It starts right after the opening bracket so that the help has no empty first
// line.
std::string RenderHelpHeader() {
  return R"(Použití: kresmar-render [volby] VÝSTUP
       kresmar-render [--strict] [--quiet] --verify OBRÁZEK.png
       kresmar-render --print-recipe OBRÁZEK.png

Nakreslí obrazec programu Kresmar bez okna a uloží ho do souboru VÝSTUP:
s příponou .png jako PNG s receptem obrazce, s příponou .bmp jako BMP,
s příponou .svg jako čáry pro plotr (SVG s receptem, viz Plotr níže).
VÝSTUP - zapíše obrázek na standardní výstup (PNG, nebo podle --format).
)";
}

// Needs no newline in front, since the last group already closes with one of its own. The exit
// codes told here are plain text, so a change to what the program returns has to be written in by
// hand.
std::string RenderHelpFooter() {
  return R"(Existující zařízení nebo pojmenovaná roura jako VÝSTUP se zapisuje přímo,
nenahrazuje se; jiný soubor nahradí nový, až když je celý.

Návratový kód: 0 obrázek uložen (s --verify: shodný), 2 chybné volby nebo obrázek,
na který nestačí paměť, 1 kreslení, uložení nebo kontrola selhaly (s --explore:
žádný obrazec se nehodí), 128 + číslo signálu po SIGINT, SIGTERM nebo SIGHUP.
)";
}

}  // namespace kresmar
