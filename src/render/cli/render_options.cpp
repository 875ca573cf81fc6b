/*
 * Turns the command line into checked render options, and holds the helpers that apply setting
 * overrides to a recipe, measure counter cycles and format progress. Each option is looked up in a
 * table whose row reads its value and says which outputs it suits. The rows met are collected, and
 * the checks run over that list once everything is read, so the order of options on the line does
 * not affect them. The checks return the first problem found as a message for the user. Which
 * checks run depends on the action, and for a render on whether the output name means a movie or a
 * single picture.
 */
#include "render/render_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numeric>
#include <system_error>

#include "canvas/pixel_rules.h"
#include "engine/counter_orbit.h"
#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/render_pass.h"
#include "engine/text_utils.h"
#include "render/option_table.h"

namespace kresmar {

namespace {

std::string Quoted(std::string_view text) { return "„" + std::string(text) + "“"; }

using Given = std::vector<const OptionRow*>;

bool WasGiven(const Given& given, std::string_view name) {
  return std::any_of(given.begin(), given.end(),
                     [&](const OptionRow* row) { return row->name == name; });
}

// Whether the options of an animation, or their absence, fit this output:
// a success, or what is wrong.
Result<void> CheckAnimationOptions(const RenderOptions& o, const Given& given,
                                   const std::string& output) {
  const AnimationOptions& a = o.animation;
  // Encoding is settled first and returns here, so the sweep and frame rules below do not apply to
  // it.
  if (a.encodePattern) {
    if (!o.movie || *o.movie == MovieFormat::Frames) {
      return Unexpected(
          "Volba --encode ukládá video: výstup musí mít příponu .mp4, .webm nebo .gif.");
    }
    for (const OptionRow* row : given) {
      if (!row->withEncode) {
        return Unexpected("Volba --encode jen skládá hotové snímky, volba " +
                          std::string(row->name) + " k ní nepatří.");
      }
    }
    return {};
  }
  if (!o.movie) {
    // Tested before the general loop, so that a sweep with a single-picture name gets the message
    // that explains which names work.
    if (!a.sweeps.empty()) {
      return Unexpected(
          "Animace se ukládá jako video (.mp4, .webm, .gif) nebo jako snímky PNG s číslem "
          "v názvu, například snimek-%04d.png; " +
          Quoted(output) + " je název jednoho obrázku.");
    }
    for (const OptionRow* row : given) {
      if (row->fit == OptionFit::Animation) {
        return Unexpected("Volba " + std::string(row->name) + " patří k animaci, výstup " +
                          Quoted(output) + " je název jednoho obrázku.");
      }
    }
    return {};
  }
  for (const OptionRow* row : given) {
    if (row->fit == OptionFit::Picture) {
      return Unexpected("Volba " + std::string(row->name) + " k animaci nepatří.");
    }
  }
  // A swept setting gets its value from the sweep, so an option that fixes the same setting would
  // contradict it.
  for (const Sweep& sweep : a.sweeps) {
    for (const OptionRow* row : given) {
      if (row->swept == sweep.setting) {
        return Unexpected("Nastavení " + std::string(NameOf(sweep.setting)) +
                          " mění volba --animate, volba " + std::string(row->name) +
                          " k němu nepatří.");
      }
    }
  }
  // The movie is known to be set by now; any format but numbered frames is refused.
  if (a.frameRange && o.movie != MovieFormat::Frames) {
    return Unexpected(
        "Volba --frame-range ukládá jen část snímků: výstup musí být název snímků PNG s "
        "číslem, například snimek-%04d.png.");
  }
  return {};
}

// The options of an SVG for a plotter only with an SVG, and with an SVG no
// option of a picture's pixels: a success, or what is wrong.
Result<void> CheckPlotOptions(const RenderOptions& o, const Given& given) {
  for (const OptionRow* row : given) {
    if (o.format != OutputFormat::Svg && row->output == OptionOutput::Svg) {
      return Unexpected("Volba " + std::string(row->name) + " patří k výstupu SVG pro plotr.");
    }
    if (o.format == OutputFormat::Svg && row->output == OptionOutput::Pixels) {
      return Unexpected("Volba " + std::string(row->name) +
                        " patří k obrázku z bodů; SVG pro plotr kreslí čáry.");
    }
  }
  // An SVG without a print size has no page around the picture for a margin to act on.
  if (o.format == OutputFormat::Svg && WasGiven(given, "--margin") && !o.print) {
    return Unexpected("Volba --margin patří k --print; bez ní je stránkou SVG obrázek sám.");
  }
  // Together with a print size an SVG page is measured in millimetres, so dpi has no say; without
  // one, dpi passes this check.
  if (o.format == OutputFormat::Svg && WasGiven(given, "--dpi") && o.print) {
    return Unexpected(
        "Volba --dpi s --print patří k obrázku z bodů; stránku SVG dává --print v milimetrech.");
  }
  return {};
}

// Whether the options of an exploration fit together: a success, or what
// is wrong. Settings given fix those settings of every figure.
Result<void> CheckExploreOptions(const RenderOptions& o, const Given& given,
                                 const std::vector<std::string>& positional) {
  for (const OptionRow* option : given) {
    const std::string_view name = option->name;
    const bool own = option->group == OptionGroup::Explore;
    // Output options are refused unless they belong to the exploration group; the four named ones
    // are refused whatever their row says.
    if (name == "--recipe" || name == "--density" || name == "--scale" || name == "--print" ||
        (option->use == OptionUse::Output && !own)) {
      return Unexpected("Volba " + std::string(name) + " k průzkumu (--explore) nepatří.");
    }
  }
  const ExploreOptions& e = o.explore;
  // Strength, vary and grid change an existing figure, so they mean nothing without one to start
  // from.
  if (!e.around) {
    for (const auto& [set, name] :
         {std::pair{e.strength.has_value(), "--strength"}, std::pair{e.vary.has_value(), "--vary"},
          std::pair{e.grid.has_value(), "--grid"}}) {
      if (set) {
        return Unexpected("Volba " + std::string(name) +
                          " mění obrazec zadaný volbou --around OBRÁZEK.png.");
      }
    }
  }
  if (e.grid && e.vary) return Unexpected("Volby --grid a --vary nelze použít spolu.");
  // The row must be odd so that the original has a middle place: with 5 it is third, while 4 has
  // no middle and is refused.
  if (e.grid && (*e.figures % 2 == 0 || *e.figures < 3 || *e.figures > kMaxGridRow)) {
    return Unexpected("S volbou --grid je N počet obrázků v řadě: liché číslo od 3 do " +
                      std::to_string(kMaxGridRow) + " (uprostřed je původní obrazec).");
  }
  if (positional.empty()) {
    return Unexpected(std::string("Chybí složka pro obrazce (kresmar-render --explore N SLOŽKA)."));
  }
  if (positional.size() > 1) {
    return Unexpected("Složka smí být jen jedna, zadány jsou " + Quoted(positional[0]) + " a " +
                      Quoted(positional[1]) + ".");
  }
  if (positional[0].empty()) {
    return Unexpected(std::string("Název složky pro obrazce je prázdný."));
  }
  if (positional[0] == kStandardOutput) {
    return Unexpected(std::string("Průzkum se zapisuje do složky, ne na standardní výstup."));
  }
  return CheckStyleOptions(o.style, true);
}

// The format an output name asks for by its extension, whatever its case.
std::optional<OutputFormat> FormatOf(std::string_view name) {
  const std::string extension = LowerCaseExtension(name);
  if (extension == "png") return OutputFormat::Png;
  if (extension == "bmp") return OutputFormat::Bmp;
  if (extension == "svg") return OutputFormat::Svg;
  return std::nullopt;
}

// Passes until a counter that starts at 0 is at 0 again, if it ever is.
std::optional<std::uint64_t> CounterPeriod(float increment) {
  // Back at 0 on pass p, it goes round the same p values for ever: its
  // orbit from 0 has no tail and ends its cycle at 0.
  const CounterOrbit orbit(0, increment, kOrbitCloses);
  // A tail means the orbit never comes back to its start, and a cycle that ends elsewhere does not
  // pass 0 at that point. Either way there is no period.
  if (!orbit.Closed() || orbit.Tail() != 0 || orbit.After(orbit.Cycle()) != 0.0f) {
    return std::nullopt;
  }
  return orbit.Cycle();
}

}  // namespace

// The search for a dot starts after the last slash of either kind, so "a.b/picture" has no
// extension while "dir/Pic.PNG" gives "png". Only A to Z are lowered, which keeps the result
// independent of the locale. A name without a dot, or ending in one, gives an empty string.
std::string LowerCaseExtension(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(file.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

// Works in stages: help and version, reading the options, conflicts between them, then the rules
// of the chosen action. The first failure ends it with a message. Verifying, printing a recipe and
// exploring return before the output name is examined for a format.
Result<ParsedCommandLine> ParseRenderCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  // A pass of its own, so that help or version is answered even when other arguments are wrong.
  // Help returns at once and so wins over a version request standing before it. After "--" the
  // arguments are plain names and are not looked at.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      parsed.action = RenderAction::Help;
      return parsed;
    }
    if (arg == "--version" || arg == "-v") parsed.action = RenderAction::Version;
  }
  if (parsed.action == RenderAction::Version) return parsed;

  const auto fail = [](std::string message) -> Result<ParsedCommandLine> {
    return Unexpected(std::move(message));
  };
  std::vector<std::string> positional;
  Given given;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are shorter than two characters and count as names, not
    // options.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Only the first equals sign splits, so a value may contain more of them: "--dpi=300" gives
    // the name "--dpi" and the value "300". Without one, substr takes the whole argument.
    const std::size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const OptionRow* row = FindOption(name);
    if (row == nullptr) {
      return fail("Neznámá volba " + std::string(name) + " (kresmar-render --help vypíše volby).");
    }
    // A repeated option is listed once for each time it is given; the checks only ask whether a
    // row is present, so duplicates do no harm.
    given.push_back(row);
    std::string_view value;
    if (row->value.empty()) {
      if (equals != std::string::npos) {
        return fail("Volba " + std::string(name) + " nemá hodnotu.");
      }
    } else if (equals != std::string::npos) {
      // May be empty, as in "--name="; the row's reader decides whether that is acceptable.
      value = std::string_view(arg).substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, so a negative number works as a value.
      // Advancing i keeps it from being read again as an option.
      value = args[++i];
    } else {
      return fail("Volbě " + std::string(name) + " chybí hodnota.");
    }
    // Given again, an option takes the last value: the reader replaces
    // what the earlier one set, unless the option adds.
    if (Result<void> read = row->read(value, parsed.options); !read) {
      return fail("Volba " + std::string(name) + ": " + Quoted(value) + " nelze použít, " +
                  read.error() + ".");
    }
  }
  // Runs after all options are read, and over every given row, so a conflict listed on just one of
  // the two rows is found in either order.
  for (const OptionRow* row : given) {
    for (const OptionConflict& conflict : row->conflicts) {
      if (WasGiven(given, conflict.other)) return fail(conflict.message);
    }
  }

  RenderOptions& options = parsed.options;
  // If both are set, verifying wins, in the messages as well as in the action.
  if (options.verifyPath || options.printPath) {
    // The picture and its recipe decide everything.
    const std::string_view check = options.verifyPath ? "--verify" : "--print-recipe";
    for (const OptionRow* option : given) {
      if (option->use == OptionUse::Setting || option->use == OptionUse::Output) {
        return fail("Volbu " + std::string(option->name) + " nelze použít s " + std::string(check) +
                    ": rozhoduje jen recept obrázku.");
      }
    }
    if (!positional.empty()) {
      return fail("S volbou " + std::string(check) + " se nezadává výstupní soubor, zadán je " +
                  Quoted(positional[0]) + ".");
    }
    parsed.action = options.verifyPath ? RenderAction::Verify : RenderAction::PrintRecipe;
    return parsed;
  }
  if (options.explore.figures) {
    if (Result<void> fits = CheckExploreOptions(options, given, positional); !fits) {
      return fail(std::move(fits).error());
    }
    // The check above has made sure there is exactly one name.
    options.output = positional[0];
    parsed.action = RenderAction::Explore;
    return parsed;
  }
  // No number of figures was given, so options that belong to an exploration have nothing to act
  // on.
  for (const OptionRow* row : given) {
    if (row->group == OptionGroup::Explore) {
      return fail("Volba " + std::string(row->name) +
                  " patří k průzkumu (kresmar-render --explore N SLOŽKA).");
    }
  }
  if (positional.empty()) return fail("Chybí výstupní soubor (kresmar-render [volby] VÝSTUP).");
  if (positional.size() > 1) {
    return fail("Výstupní soubor smí být jen jeden, zadány jsou " + Quoted(positional[0]) + " a " +
                Quoted(positional[1]) + ".");
  }
  const std::string& output = positional[0];
  // Must come before the animation check, which reads the movie format. Standard output has no
  // name to judge by and is left as a single picture.
  if (output != kStandardOutput) options.movie = MovieFormatOf(output);
  if (Result<void> fits = CheckAnimationOptions(options, given, output); !fits) {
    return fail(std::move(fits).error());
  }
  // A movie is finished here: no picture format is chosen for it, and the plot rules are not
  // consulted.
  if (options.movie) {
    // --depth does not go with an animation at all (checked above).
    if (Result<void> fits = CheckStyleOptions(options.style, true); !fits) {
      return fail(std::move(fits).error());
    }
    options.output = output;
    return parsed;
  }
  // Standard output takes PNG unless --format says otherwise; a file's
  // extension decides, and --format may name the format of a file whose
  // extension is neither.
  std::optional<OutputFormat> format = FormatOf(output);
  if (output == kStandardOutput) format = options.formatOption.value_or(OutputFormat::Png);
  // A known extension and a different format are a contradiction: "a.png" with bmp fails, while
  // "a.dat" with bmp goes on and becomes a BMP.
  if (format && options.formatOption && *format != *options.formatOption) {
    return fail("Volba --format neodpovídá příponě výstupního souboru " + Quoted(output) + ".");
  }
  if (!format) format = options.formatOption;
  if (!format) {
    return fail("Výstupní soubor " + Quoted(output) +
                " musí mít příponu .png, .bmp nebo .svg, nebo formát zadaný volbou --format.");
  }
  options.output = output;
  // Has to be stored before the plot check, which reads it from the options.
  options.format = *format;
  if (Result<void> fits = CheckPlotOptions(options, given); !fits) {
    return fail(std::move(fits).error());
  }
  if (Result<void> fits = CheckStyleOptions(options.style, *format == OutputFormat::Png); !fits) {
    return fail(std::move(fits).error());
  }
  return parsed;
}

// Settings that were not given leave the recipe's own values alone. The picture size is applied
// before the centre, because an automatic centre is worked out from the size.
void ApplyOverrides(const SettingOverrides& settings, Recipe& recipe) {
  for (std::size_t i = 0; i < settings.boxes.size(); ++i) {
    if (settings.boxes[i]) recipe.boxes[i] = *settings.boxes[i];
  }
  if (settings.customColours) recipe.customColours = *settings.customColours;
  if (settings.zoomX) recipe.zoomX = *settings.zoomX;
  if (settings.zoomY) recipe.zoomY = *settings.zoomY;
  if (settings.background) recipe.background = *settings.background;
  if (settings.increment1) SetCounterStep(recipe, 1, *settings.increment1);
  if (settings.increment2) SetCounterStep(recipe, 2, *settings.increment2);
  if (settings.size) {
    recipe.pictureWidth = settings.size->first;
    recipe.pictureHeight = settings.size->second;
  }
  // A given centre switches the recipe to a manual one. Without it, a recipe that already has a
  // manual centre keeps it even if the size changes, and an automatic centre follows the new size.
  if (settings.centre) {
    recipe.manualCentre = true;
    recipe.centreX = settings.centre->first;
    recipe.centreY = settings.centre->second;
  } else if (!recipe.manualCentre) {
    recipe.centreX = AutoCentre(recipe.pictureWidth);
    recipe.centreY = AutoCentre(recipe.pictureHeight);
  }
  // The number of draws kept in the recipe went with the old seed, so a new seed starts from none.
  if (settings.seed) {
    recipe.seed = *settings.seed;
    recipe.startDraws = 0;
  }
}

// Counter 1 selects the first set of fields; any other number selects the second. Text, multiplier
// and increment are changed together so that they keep agreeing with each other.
void SetCounterStep(Recipe& recipe, int counter, std::string stepText) {
  std::string& text = counter == 1 ? recipe.counter1StepText : recipe.counter2StepText;
  float& multiplier = counter == 1 ? recipe.counter1Multiplier : recipe.counter2Multiplier;
  float& increment = counter == 1 ? recipe.increment1 : recipe.increment2;
  text = std::move(stepText);
  // Reset so that the increment comes from the new step alone, not from a multiplier the recipe
  // held before.
  multiplier = 1;
  // The counter dialog's rule: increment = step x multiplier.
  increment = CounterIncrement(text, multiplier);
}

bool RenderSizeWithinLimits(float width, float height) {
  // Infinity and NaN are turned away before the canvas side is worked out from them.
  if (!std::isfinite(width) || !std::isfinite(height)) return false;
  return CanvasAreaSide(width) <= kCanvasMaxSide && CanvasAreaSide(height) <= kCanvasMaxSide;
}

// Gives the number of passes after which both counters are at 0 together, or nothing if one of
// them never returns or the cycle is longer than the limit. Periods 4 and 6 give 12, which a limit
// of 12 accepts and a limit of 11 does not.
std::optional<std::uint64_t> CycleLength(float increment1, float increment2, std::uint64_t limit) {
  const auto p1 = CounterPeriod(increment1);
  const auto p2 = CounterPeriod(increment2);
  if (!p1 || !p2) return std::nullopt;
  // Each counter is at 0 exactly every period passes; both together at the
  // least common multiple (both periods are at most the counter grid's
  // values, so it fits).
  const std::uint64_t cycle = std::lcm(*p1, *p2);
  if (cycle > limit) return std::nullopt;
  return cycle;
}

namespace {

// "1:05", "2:03:04", or whole days for a time of more than 99 hours.
std::string Duration(double seconds) {
  // The negated comparison also sends NaN and infinity this way, and the one below stops them
  // before the conversion to an integer, which could not hold them. Days are cut, not rounded:
  // 400000 seconds is 4.6 days and shows 4.
  if (!(seconds < 99.0 * 3600)) {
    const double days = seconds / 86400;
    if (!(days < 1e12)) return "přes bilion dní";
    return std::to_string(static_cast<long long>(days)) + " dní";
  }
  // Rounded to whole seconds before the form is chosen, so 3599.6 shows as "1:00:00" and not as
  // "60:00"; 7384 gives "2:03:04".
  const long long total = static_cast<long long>(seconds + 0.5);
  char text[48];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  }
  return text;
}

}  // namespace

// With 30 of 120 done after 10 seconds, the bar has 10 marks and 30 dots, shows 25 %, and expects
// 10 * 90 / 30 = 30 more seconds, written "0:30". It assumes that the remaining work goes at the
// average speed so far.
std::string ProgressLine(std::uint64_t done, std::uint64_t total, double elapsedSeconds) {
  constexpr int kWidth = 40;
  const double share =
      total == 0 ? 1.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
  const int filled = static_cast<int>(share * kWidth);
  std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kWidth - filled), '.') + "] ";
  // The longest text, "100 %", takes six bytes with its terminator.
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d %%", static_cast<int>(share * 100));
  line += percent;
  line += " zbývá ";
  // With nothing done there is no speed to reckon from and the division below would be by zero.
  // The negated test also catches an elapsed time that is NaN.
  if (done == 0 || !(elapsedSeconds >= 0)) {
    line += "?";
  } else {
    // Both counts are unsigned, so done is capped again to keep the subtraction from wrapping
    // round.
    line += Duration(elapsedSeconds * static_cast<double>(total - std::min(done, total)) /
                     static_cast<double>(done));
  }
  return line;
}

}  // namespace kresmar
