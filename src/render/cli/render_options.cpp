#include "render/render_options.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numeric>
#include <system_error>

#include "canvas/pixel_rules.h"
#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/render_pass.h"
#include "engine/text_utils.h"
#include "render/plot.h"

namespace kresmar {

namespace {

// A decimal as short as it reads back, with a point whatever the locale.
std::string Exact(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

std::string Quoted(std::string_view text) { return "„" + std::string(text) + "“"; }

// What a 64-bit count (a seed, passes) takes.
std::string WholeNumberExpected() {
  return "čeká se celé číslo od 0 do " +
         std::to_string(std::numeric_limits<std::uint64_t>::max());
}

// A decimal number such as 12, -0.5 or 1e3 and nothing else; it must be
// finite. The value is what the window's box would read from the same text.
bool ReadDecimal(std::string_view text, double& value) {
  double parsed = 0;
  if (!ParseExact(text, parsed) || !std::isfinite(parsed)) return false;
  value = TextToNumber(text);
  return true;
}

// "AxB": two decimals around one separator.
bool ReadPair(std::string_view text, std::string_view separators, float& a, float& b) {
  const std::size_t at = text.find_first_of(separators);
  if (at == std::string_view::npos) return false;
  double first = 0;
  double second = 0;
  if (!ReadDecimal(text.substr(0, at), first) || !ReadDecimal(text.substr(at + 1), second)) {
    return false;
  }
  a = ToSingle(first);
  b = ToSingle(second);
  return true;
}

// A box text: exactly an entry's number stands for that entry's list text,
// anything else is taken as typed.
std::string BoxText(std::string_view value, Catalogue catalogue) {
  const auto texts = ListTexts(catalogue);
  int entry = 0;
  if (ParseExact(value, entry) && entry >= 1 && entry <= static_cast<int>(texts.size()) &&
      std::to_string(entry) == value) {
    return std::string(texts[entry - 1]);
  }
  return std::string(value);
}

bool ReadColour(std::string_view text, std::int32_t& colour) {
  if (text.size() == 7 && text[0] == '#') {
    unsigned rgb = 0;
    const auto result = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
    if (result.ec != std::errc() || result.ptr != text.data() + 7) return false;
    // #RRGGBB to red + 256 * green + 65536 * blue.
    colour = static_cast<std::int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) |
                                       ((rgb & 0xFF) << 16));
    return true;
  }
  return ParseExact(text, colour) && colour >= 0 && colour <= kLargestColour;
}

// What an option does with its value; an empty result when it reads, else
// what it expects. An option without a value is given an empty one.
using Reader = std::function<std::string(std::string_view, RenderOptions&)>;

// What an option is for. Settings and the drawing's length make no sense
// where the recipe alone decides the picture (--verify).
enum class Use { Setting, Output, Check, Any };

struct KnownOption {
  std::string_view name;
  bool takesValue;
  Use use;
  Reader read;
  bool repeatable = false;
};

// What a formula box or the colour scheme's box gives when its text selects
// no entry: the box's value stays as it was (the axis where it stood, the
// points' colour), as in the window. Legal, but rarely what was meant.
std::string SelectsNothingWarning(std::string_view text, Catalogue catalogue) {
  const char* box = catalogue == Catalogue::XFormula   ? "X algoritmus"
                    : catalogue == Catalogue::YFormula ? "Y algoritmus"
                                                       : "Algoritmus barev";
  const char* what = catalogue == Catalogue::ColourScheme ? "barva bodů se nemění"
                     : catalogue == Catalogue::XFormula   ? "hodnota osy X se nemění"
                                                          : "hodnota osy Y se nemění";
  return "text " + Quoted(text) + " pole " + box +
         " nevybírá žádnou položku (tu vybírají první dva znaky textu, například „4 “, "
         "nebo samotné číslo od 1 do " +
         std::to_string(ListTexts(catalogue).size()) + "): " + what + ".";
}

Reader BoxOption(int box, Catalogue catalogue) {
  return [box, catalogue](std::string_view value, RenderOptions& o) {
    std::string text = BoxText(value, catalogue);
    if (catalogue != Catalogue::Channel && SelectEntry(text, catalogue) == 0) {
      o.warnings.push_back(SelectsNothingWarning(value, catalogue));
    }
    o.settings.boxes[box] = std::move(text);
    return std::string();
  };
}

// The scatter boxes, the counter dialog's steps and the centre's boxes take
// any text and read from it the number the window reads: the leading number,
// blanks skipped, &H and &O numbers too, 0 for a text without one. The
// options take them by the same rules.
Reader ScatterOption(int box) {
  return [box](std::string_view value, RenderOptions& o) {
    o.settings.boxes[box] = std::string(value);
    return std::string();
  };
}

Reader ZoomOption(std::optional<float> SettingOverrides::*field) {
  return [field](std::string_view value, RenderOptions& o) -> std::string {
    int zoom = 0;
    if (!ParseExact(value, zoom) || zoom < kZoomMin || zoom > kZoomMax) {
      return "čeká se celé číslo od " + std::to_string(kZoomMin) + " do " +
             std::to_string(kZoomMax);
    }
    o.settings.*field = static_cast<float>(zoom);
    return {};
  };
}

Reader IncrementOption(std::optional<std::string> SettingOverrides::*field) {
  return [field](std::string_view value, RenderOptions& o) {
    o.settings.*field = std::string(value);
    return std::string();
  };
}

Reader StyleOption(std::string_view name) {
  return [name](std::string_view value, RenderOptions& o) {
    return ReadStyleOption(name, value, o.style);
  };
}

Reader Flag(bool RenderOptions::*field) {
  return [field](std::string_view, RenderOptions& o) {
    o.*field = true;
    return std::string();
  };
}

// A decimal in [low, high] (low itself only when `lowToo`), into a field of
// the plot's options.
Reader PlotLength(std::optional<double> PlotOptions::*field, double low, bool lowToo, double high,
                  std::string expected) {
  return [=](std::string_view value, RenderOptions& o) -> std::string {
    double number = 0;
    if (!ParseExact(value, number) || !std::isfinite(number) ||
        !(lowToo ? number >= low : number > low) || !(number <= high)) {
      return expected;
    }
    o.plot.*field = number;
    return {};
  };
}

Reader PlotCount(std::optional<int> PlotOptions::*field, int low, int high) {
  return [=](std::string_view value, RenderOptions& o) -> std::string {
    int number = 0;
    if (!ParseExact(value, number) || number < low || number > high) {
      return "čeká se celé číslo od " + std::to_string(low) + " do " + std::to_string(high);
    }
    o.plot.*field = number;
    return {};
  };
}

const std::vector<KnownOption>& Options() {
  constexpr Use kSetting = Use::Setting;
  static const std::vector<KnownOption> options = {
      {"--x-formula", true, kSetting, BoxOption(0, Catalogue::XFormula)},
      {"--y-formula", true, kSetting, BoxOption(1, Catalogue::YFormula)},
      {"--colour-scheme", true, kSetting, BoxOption(2, Catalogue::ColourScheme)},
      {"--red", true, kSetting, BoxOption(3, Catalogue::Channel)},
      {"--green", true, kSetting, BoxOption(4, Catalogue::Channel)},
      {"--blue", true, kSetting, BoxOption(5, Catalogue::Channel)},
      {"--scatter-x", true, kSetting, ScatterOption(6)},
      {"--scatter-y", true, kSetting, ScatterOption(7)},
      {"--custom-colours", true, kSetting,
       [](std::string_view value, RenderOptions& o) -> std::string {
         if (value != "0" && value != "1") return "čeká se 0 nebo 1";
         o.settings.customColours = value == "1";
         return {};
       }},
      {"--zoom-x", true, kSetting, ZoomOption(&SettingOverrides::zoomX)},
      {"--zoom-y", true, kSetting, ZoomOption(&SettingOverrides::zoomY)},
      {"--centre", true, kSetting,
       [](std::string_view value, RenderOptions& o) -> std::string {
         // Each side of the first comma as its box reads it.
         const std::size_t comma = value.find(',');
         if (comma == std::string_view::npos) return "čeká se X,Y, například 320,240";
         o.settings.centre = {ToSingle(TextToNumber(value.substr(0, comma))),
                              ToSingle(TextToNumber(value.substr(comma + 1)))};
         return {};
       }},
      {"--increment-1", true, kSetting, IncrementOption(&SettingOverrides::increment1)},
      {"--increment-2", true, kSetting, IncrementOption(&SettingOverrides::increment2)},
      {"--size", true, kSetting,
       [](std::string_view value, RenderOptions& o) -> std::string {
         float w = 0;
         float h = 0;
         if (!ReadPair(value, "xX", w, h)) return "čeká se ŠÍŘKAxVÝŠKA, například 640x480";
         if (!(w >= 1 && h >= 1)) return "strana obrázku musí být nejméně 1";
         if (!RenderSizeWithinLimits(w, h)) {
           return "obrázek je příliš velký (nejvýše " + std::to_string(kCanvasMaxSide) +
                  " bodů na stranu)";
         }
         o.settings.size = {w, h};
         return {};
       }},
      {"--scale", true, kSetting,
       [](std::string_view value, RenderOptions& o) -> std::string {
         double scale = 0;
         if (!ParseExact(value, scale) || !std::isfinite(scale) || !(scale > 0)) {
           return "čeká se kladné desetinné číslo, například 3 nebo 2.5";
         }
         o.scale = scale;
         return {};
       }},
      {"--print", true, kSetting,
       [](std::string_view value, RenderOptions& o) -> std::string {
         o.print = ReadPrintSize(value);
         if (!o.print) return "čeká se ŠÍŘKAxVÝŠKA s jednotkou mm, cm nebo in, například 40x30cm";
         return {};
       }},
      {"--background", true, kSetting,
       [](std::string_view value, RenderOptions& o) -> std::string {
         std::int32_t colour = 0;
         if (!ReadColour(value, colour)) {
           return "čeká se číslo barvy od 0 do " + std::to_string(kLargestColour) +
                  " nebo #RRGGBB";
         }
         o.settings.background = colour;
         return {};
       }},
      {"--seed", true, kSetting,
       [](std::string_view value, RenderOptions& o) -> std::string {
         std::uint64_t seed = 0;
         if (!ParseExact(value, seed)) return WholeNumberExpected();
         o.settings.seed = seed;
         return {};
       }},
      {"--passes", true, kSetting,
       [](std::string_view value, RenderOptions& o) -> std::string {
         std::uint64_t passes = 0;
         if (!ParseExact(value, passes)) return WholeNumberExpected();
         o.passes = passes;
         return {};
       }},
      {"--threads", true, Use::Any,
       [](std::string_view value, RenderOptions& o) -> std::string {
         unsigned threads = 0;
         if (!ParseExact(value, threads) || threads < 1 || threads > kMaxRenderThreads) {
           return "čeká se celé číslo od 1 do " + std::to_string(kMaxRenderThreads);
         }
         o.threads = threads;
         return {};
       }},
      {"--style", true, kSetting, StyleOption("--style")},
      {"--supersample", true, kSetting, StyleOption("--supersample")},
      {"--gamma", true, kSetting, StyleOption("--gamma")},
      {"--brightness", true, kSetting, StyleOption("--brightness")},
      {"--density", true, kSetting, StyleOption("--density")},
      {"--depth", true, Use::Output, StyleOption("--depth")},
      {"--recipe", true, kSetting,
       [](std::string_view value, RenderOptions& o) -> std::string {
         if (value.empty()) return "čeká se název souboru";
         o.recipePath = std::string(value);
         return {};
       }},
      {"--compression", true, Use::Output,
       [](std::string_view value, RenderOptions& o) -> std::string {
         int level = 0;
         if (!ParseExact(value, level) || level < 0 || level > 9) {
           return "čeká se celé číslo od 0 do 9";
         }
         o.compression = level;
         return {};
       }},
      {"--dpi", true, Use::Output,
       [](std::string_view value, RenderOptions& o) -> std::string {
         int dpi = 0;
         if (!ParseExact(value, dpi) || dpi < 1 || dpi > kMaxDpi) {
           return "čeká se celé číslo od 1 do " + std::to_string(kMaxDpi);
         }
         o.dpi = dpi;
         return {};
       }},
      {"--verify", true, Use::Check,
       [](std::string_view value, RenderOptions& o) -> std::string {
         if (value.empty()) return "čeká se název souboru PNG";
         o.verifyPath = std::string(value);
         return {};
       }},
      {"--print-recipe", true, Use::Check,
       [](std::string_view value, RenderOptions& o) -> std::string {
         if (value.empty()) return "čeká se název souboru";
         o.printPath = std::string(value);
         return {};
       }},
      {"--format", true, Use::Output,
       [](std::string_view value, RenderOptions& o) -> std::string {
         if (value == "png") {
           o.formatOption = OutputFormat::Png;
         } else if (value == "bmp") {
           o.formatOption = OutputFormat::Bmp;
         } else if (value == "svg") {
           o.formatOption = OutputFormat::Svg;
         } else {
           return "čeká se png, bmp nebo svg";
         }
         return {};
       }},
      {"--join-distance", true, Use::Output,
       PlotLength(&PlotOptions::joinDistance, 0, true, 1e6, "čeká se délka v mm, 0 nebo víc")},
      {"--pens", true, Use::Output, PlotCount(&PlotOptions::pens, 1, plot::kMaxPens)},
      {"--pen-width", true, Use::Output,
       PlotLength(&PlotOptions::penWidth, 0, false, 100, "čeká se šířka v mm větší než 0")},
      {"--margin", true, Use::Output,
       PlotLength(&PlotOptions::margin, 0, true, 1e6, "čeká se okraj v mm, 0 nebo víc")},
      {"--tolerance", true, Use::Output,
       PlotLength(&PlotOptions::tolerance, 0, true, 100, "čeká se odchylka v mm, 0 nebo víc")},
      {"--max-overlap", true, Use::Output, PlotCount(&PlotOptions::maxOverlap, 1, 1000000)},
      {"--plot-speed", true, Use::Output,
       PlotLength(&PlotOptions::plotSpeed, 0, false, 1e6, "čeká se rychlost v mm/s větší než 0")},
      {"--explore", true, Use::Output,
       [](std::string_view value, RenderOptions& o) -> std::string {
         std::uint64_t figures = 0;
         if (!ParseExact(value, figures) || figures < 1 || figures > kMaxExploreFigures) {
           return "čeká se celé číslo od 1 do " + std::to_string(kMaxExploreFigures);
         }
         o.explore.figures = figures;
         return {};
       }},
      {"--around", true, Use::Output,
       [](std::string_view value, RenderOptions& o) -> std::string {
         if (value.empty()) return "čeká se název souboru";
         o.explore.around = std::string(value);
         return {};
       }},
      {"--strength", true, Use::Output,
       [](std::string_view value, RenderOptions& o) -> std::string {
         double strength = 0;
         if (!ReadDecimal(value, strength) || !(strength > 0 && strength <= 1)) {
           return "čeká se číslo nad 0 a nejvýše 1";
         }
         o.explore.strength = strength;
         return {};
       }},
      {"--vary", true, Use::Output,
       [](std::string_view value, RenderOptions& o) -> std::string {
         auto settings = ReadExploreSettings(value);
         if (!settings) return settings.error();
         o.explore.vary = std::move(*settings);
         return {};
       }},
      {"--grid", true, Use::Output,
       [](std::string_view value, RenderOptions& o) -> std::string {
         auto settings = ReadExploreSettings(value);
         if (!settings) return settings.error();
         if (settings->size() > 2) return "mřížka mění jedno nebo dvě nastavení";
         o.explore.grid = std::move(*settings);
         return {};
       }},
      {"--strict", false, Use::Any, Flag(&RenderOptions::strict)},
      {"--quiet", false, Use::Any, Flag(&RenderOptions::quiet)},
  };
  static const std::vector<KnownOption> withAnimation = [] {
    std::vector<KnownOption> all = options;
    for (const AnimationOptionReader& reader : AnimationOptionReaders()) {
      all.push_back({reader.name, reader.takesValue, Use::Output,
                     [read = reader.read](std::string_view value, RenderOptions& o) {
                       return read(value, o.animation);
                     },
                     reader.repeatable});
    }
    return all;
  }();
  return withAnimation;
}

// Options that set what an --animate of the same setting moves.
std::string_view FixedOptionOf(AnimatedSetting setting) {
  switch (setting) {
    case AnimatedSetting::Increment1:
      return "--increment-1";
    case AnimatedSetting::Increment2:
      return "--increment-2";
    case AnimatedSetting::ZoomX:
      return "--zoom-x";
    case AnimatedSetting::ZoomY:
      return "--zoom-y";
    case AnimatedSetting::ScatterX:
      return "--scatter-x";
    case AnimatedSetting::ScatterY:
      return "--scatter-y";
    case AnimatedSetting::Passes:
      return "--passes";
    default:
      return {};  // --centre gives both coordinates; a sweep moves one
  }
}

// Whether the options of an animation, or their absence, fit this output:
// a success, or what is wrong.
Result<void> CheckAnimationOptions(const RenderOptions& o,
                                   const std::vector<const KnownOption*>& given,
                                   const std::string& output) {
  const auto wasGiven = [&](std::string_view name) {
    return std::any_of(given.begin(), given.end(),
                       [&](const KnownOption* option) { return option->name == name; });
  };
  const AnimationOptions& a = o.animation;
  if (a.encodePattern) {
    if (!o.movie || *o.movie == MovieFormat::Frames) {
      return Unexpected(
          "Volba --encode ukládá video: výstup musí mít příponu .mp4, .webm nebo .gif.");
    }
    for (const KnownOption* option : given) {
      const std::string_view other = option->name;
      if (other != "--encode" && other != "--fps" && other != "--quality" && other != "--quiet") {
        return Unexpected("Volba --encode jen skládá hotové snímky, volba " +
                          std::string(other) + " k ní nepatří.");
      }
    }
    return {};
  }
  if (!o.movie) {
    if (!a.sweeps.empty()) {
      return Unexpected(
          "Animace se ukládá jako video (.mp4, .webm, .gif) nebo jako snímky PNG s číslem "
          "v názvu, například snimek-%04d.png; " +
          Quoted(output) + " je název jednoho obrázku.");
    }
    for (const std::string_view option :
         {"--frames", "--loop", "--ease", "--fps", "--quality", "--frame-range"}) {
      if (wasGiven(option)) {
        return Unexpected("Volba " + std::string(option) + " patří k animaci, výstup " +
                          Quoted(output) + " je název jednoho obrázku.");
      }
    }
    return {};
  }
  for (const std::string_view option :
       {"--format", "--depth", "--dpi", "--compression", "--print"}) {
    if (wasGiven(option)) {
      return Unexpected("Volba " + std::string(option) + " k animaci nepatří.");
    }
  }
  for (const Sweep& sweep : a.sweeps) {
    const std::string_view fixed = FixedOptionOf(sweep.setting);
    if (!fixed.empty() && wasGiven(fixed)) {
      return Unexpected("Nastavení " + std::string(NameOf(sweep.setting)) +
                        " mění volba --animate, volba " + std::string(fixed) +
                        " k němu nepatří.");
    }
  }
  if (a.frameRange && o.movie != MovieFormat::Frames) {
    return Unexpected(
        "Volba --frame-range ukládá jen část snímků: výstup musí být název snímků PNG s "
        "číslem, například snimek-%04d.png.");
  }
  return {};
}

// The options of an SVG for a plotter only with an SVG, and with an SVG no
// option of a picture's pixels: a success, or what is wrong.
Result<void> CheckPlotOptions(const RenderOptions& o,
                              const std::vector<const KnownOption*>& given) {
  const auto wasGiven = [&](std::string_view name) {
    return std::any_of(given.begin(), given.end(),
                       [&](const KnownOption* option) { return option->name == name; });
  };
  static constexpr std::string_view kPlotOptions[] = {
      "--join-distance", "--pens",        "--pen-width", "--margin",
      "--tolerance",     "--max-overlap", "--plot-speed"};
  if (o.format != OutputFormat::Svg) {
    for (const std::string_view option : kPlotOptions) {
      if (wasGiven(option)) {
        return Unexpected("Volba " + std::string(option) + " patří k výstupu SVG pro plotr.");
      }
    }
    return {};
  }
  for (const std::string_view option : {"--style", "--supersample", "--gamma", "--brightness",
                                        "--density", "--depth", "--compression"}) {
    if (wasGiven(option)) {
      return Unexpected("Volba " + std::string(option) +
                        " patří k obrázku z bodů; SVG pro plotr kreslí čáry.");
    }
  }
  if (wasGiven("--margin") && !o.print) {
    return Unexpected("Volba --margin patří k --print; bez ní je stránkou SVG obrázek sám.");
  }
  return {};
}

// Whether the options of an exploration fit together: a success, or what
// is wrong. Settings given fix those settings of every figure.
Result<void> CheckExploreOptions(const RenderOptions& o,
                                 const std::vector<const KnownOption*>& given,
                                 const std::vector<std::string>& positional) {
  for (const KnownOption* option : given) {
    const std::string_view name = option->name;
    const bool own = name == "--explore" || name == "--around" || name == "--strength" ||
                     name == "--vary" || name == "--grid";
    if (name == "--recipe" || name == "--density" || name == "--scale" || name == "--print" ||
        (option->use == Use::Output && !own)) {
      return Unexpected("Volba " + std::string(name) + " k průzkumu (--explore) nepatří.");
    }
  }
  const ExploreOptions& e = o.explore;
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
  if (positional[0] == kStandardOutput) {
    return Unexpected(std::string("Průzkum se zapisuje do složky, ne na standardní výstup."));
  }
  return CheckStyleOptions(o.style, true, true);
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
  // The counter stays on a grid of 0.001 below 360, so it takes at most
  // 360000 values: if it is not back at 0 by then, it never is.
  float counter = 0;
  for (std::uint64_t pass = 1; pass <= 360'001; ++pass) {
    counter = AdvanceCounter(counter, increment);
    if (counter == 0.0f) return pass;
  }
  return std::nullopt;
}

}  // namespace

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

Result<ParsedCommandLine> ParseRenderCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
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
  std::vector<const KnownOption*> given;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const KnownOption* known = nullptr;
    for (const KnownOption& option : Options()) {
      if (option.name == name) known = &option;
    }
    if (known == nullptr) {
      return fail("Neznámá volba " + std::string(name) + " (kresmar-render --help vypíše volby).");
    }
    for (const KnownOption* earlier : given) {
      if (earlier == known && !known->repeatable) {
        return fail("Volba " + std::string(name) + " je zadána víckrát.");
      }
    }
    given.push_back(known);
    std::string_view value;
    if (!known->takesValue) {
      if (equals != std::string::npos) {
        return fail("Volba " + std::string(name) + " nemá hodnotu.");
      }
    } else if (equals != std::string::npos) {
      value = std::string_view(arg).substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return fail("Volbě " + std::string(name) + " chybí hodnota.");
    }
    const std::string problem = known->read(value, parsed.options);
    if (!problem.empty()) {
      return fail("Volba " + std::string(name) + ": " + Quoted(value) + " nelze použít, " +
                  problem + ".");
    }
  }

  RenderOptions& options = parsed.options;
  if (options.scale && options.print) {
    return fail(
        "Volby --scale a --print nelze použít spolu: --print velikost obrazce počítá "
        "sama.");
  }
  if (options.verifyPath && options.printPath) {
    return fail("Volby --verify a --print-recipe nelze použít spolu.");
  }
  if (options.verifyPath || options.printPath) {
    // The picture and its recipe decide everything.
    const std::string_view check = options.verifyPath ? "--verify" : "--print-recipe";
    for (const KnownOption* option : given) {
      if (option->use == Use::Setting || option->use == Use::Output) {
        return fail("Volbu " + std::string(option->name) + " nelze použít s " +
                    std::string(check) + ": rozhoduje jen recept obrázku.");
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
    options.output = positional[0];
    parsed.action = RenderAction::Explore;
    return parsed;
  }
  for (const std::string_view option : {"--around", "--strength", "--vary", "--grid"}) {
    for (const KnownOption* known : given) {
      if (known->name == option) {
        return fail("Volba " + std::string(option) +
                    " patří k průzkumu (kresmar-render --explore N SLOŽKA).");
      }
    }
  }
  if (positional.empty()) return fail("Chybí výstupní soubor (kresmar-render [volby] VÝSTUP).");
  if (positional.size() > 1) {
    return fail("Výstupní soubor smí být jen jeden, zadány jsou " + Quoted(positional[0]) +
                " a " + Quoted(positional[1]) + ".");
  }
  const std::string& output = positional[0];
  if (output != kStandardOutput) options.movie = MovieFormatOf(output);
  if (Result<void> fits = CheckAnimationOptions(options, given, output); !fits) {
    return fail(std::move(fits).error());
  }
  if (options.movie) {
    options.output = output;
    return parsed;
  }
  // Standard output takes PNG unless --format says otherwise; a file's
  // extension decides, and --format may name the format of a file whose
  // extension is neither.
  std::optional<OutputFormat> format = FormatOf(output);
  if (output == kStandardOutput) format = options.formatOption.value_or(OutputFormat::Png);
  if (format && options.formatOption && *format != *options.formatOption) {
    return fail("Volba --format neodpovídá příponě výstupního souboru " + Quoted(output) + ".");
  }
  if (!format) format = options.formatOption;
  if (!format) {
    return fail("Výstupní soubor " + Quoted(output) +
                " musí mít příponu .png, .bmp nebo .svg, nebo formát zadaný volbou --format.");
  }
  options.output = output;
  options.format = *format;
  if (Result<void> fits = CheckPlotOptions(options, given); !fits) {
    return fail(std::move(fits).error());
  }
  if (Result<void> fits = CheckStyleOptions(options.style, options.passes.has_value(),
                                             *format == OutputFormat::Png);
      !fits) {
    return fail(std::move(fits).error());
  }
  return parsed;
}

void ApplyOverrides(const SettingOverrides& settings, Recipe& recipe) {
  for (std::size_t i = 0; i < settings.boxes.size(); ++i) {
    if (settings.boxes[i]) recipe.boxes[i] = *settings.boxes[i];
  }
  if (settings.customColours) recipe.customColours = *settings.customColours;
  if (settings.zoomX) recipe.zoomX = *settings.zoomX;
  if (settings.zoomY) recipe.zoomY = *settings.zoomY;
  if (settings.background) recipe.background = *settings.background;
  // The counter dialog's rule: increment = step x multiplier.
  const auto increment = [](const std::string& text, std::string& stepText, float& multiplier,
                            float& value) {
    stepText = text;
    multiplier = 1;
    value = CounterIncrement(text, multiplier);
  };
  if (settings.increment1) {
    increment(*settings.increment1, recipe.counter1StepText, recipe.counter1Multiplier,
              recipe.increment1);
  }
  if (settings.increment2) {
    increment(*settings.increment2, recipe.counter2StepText, recipe.counter2Multiplier,
              recipe.increment2);
  }
  if (settings.size) {
    recipe.pictureWidth = settings.size->first;
    recipe.pictureHeight = settings.size->second;
  }
  if (settings.centre) {
    recipe.manualCentre = true;
    recipe.centreX = settings.centre->first;
    recipe.centreY = settings.centre->second;
  } else if (!recipe.manualCentre) {
    recipe.centreX = AutoCentre(recipe.pictureWidth);
    recipe.centreY = AutoCentre(recipe.pictureHeight);
  }
  if (settings.seed) {
    recipe.seed = *settings.seed;
    recipe.startDraws = 0;
  }
}

bool RenderSizeWithinLimits(float width, float height) {
  if (!std::isfinite(width) || !std::isfinite(height)) return false;
  return CanvasAreaSide(width) <= kCanvasMaxSide && CanvasAreaSide(height) <= kCanvasMaxSide;
}

std::optional<std::uint64_t> CycleLength(float increment1, float increment2,
                                         std::uint64_t limit) {
  const auto p1 = CounterPeriod(increment1);
  const auto p2 = CounterPeriod(increment2);
  if (!p1 || !p2) return std::nullopt;
  // Each counter is at 0 exactly every period passes; both together at the
  // least common multiple (both periods are at most 360001, so it fits).
  const std::uint64_t cycle = std::lcm(*p1, *p2);
  if (cycle > limit) return std::nullopt;
  return cycle;
}

namespace {

// "1:05", "2:03:04", or whole days for a time of more than 99 hours.
std::string Duration(double seconds) {
  if (!(seconds < 99.0 * 3600)) {
    const double days = seconds / 86400;
    if (!(days < 1e12)) return "přes bilion dní";
    return std::to_string(static_cast<long long>(days)) + " dní";
  }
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

std::string ProgressLine(std::uint64_t done, std::uint64_t total, double elapsedSeconds) {
  constexpr int kWidth = 40;
  const double share =
      total == 0 ? 1.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
  const int filled = static_cast<int>(share * kWidth);
  std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kWidth - filled), '.') + "] ";
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d %%", static_cast<int>(share * 100));
  line += percent;
  line += " zbývá ";
  if (done == 0 || !(elapsedSeconds >= 0)) {
    line += "?";
  } else {
    line += Duration(elapsedSeconds * static_cast<double>(total - std::min(done, total)) /
                     static_cast<double>(done));
  }
  return line;
}

std::string RenderHelpText() {
  return R"(Použití: kresmar-render [volby] VÝSTUP
       kresmar-render [--strict] [--quiet] --verify OBRÁZEK.png
       kresmar-render --print-recipe OBRÁZEK.png

Nakreslí obrazec programu Kresmar bez okna a uloží ho do souboru VÝSTUP:
s příponou .png jako PNG s receptem obrazce, s příponou .bmp jako BMP,
s příponou .svg jako čáry pro plotr (SVG s receptem, viz Plotr níže).
VÝSTUP - zapíše obrázek na standardní výstup (PNG, nebo podle --format).

Nastavení (bez nich platí výchozí nastavení programu po spuštění):
  --x-formula TEXT      text pole X algoritmus; samotné číslo položky (1 až 7)
                        znamená text té položky, jiný text platí tak, jak je
  --y-formula TEXT      text pole Y algoritmus
  --colour-scheme TEXT  text pole Algoritmus barev (položky 1 až 4)
  --red TEXT            text pole červené složky vlastních barev (položky 1 až 7;
  --green TEXT            jiný text, například 200, je zadaná hodnota)
  --blue TEXT
  --custom-colours 0|1  Vlastní barvy
  --zoom-x N            zvětšení osy X, celé číslo od )" +
         std::to_string(kZoomMin) + " do " + std::to_string(kZoomMax) + R"(
  --zoom-y N            zvětšení osy Y
  --centre X,Y          ruční střed (bez volby automatický střed uprostřed obrázku)
  --scatter-x TEXT      odchylka X
  --scatter-y TEXT      odchylka Y
  --increment-1 TEXT    přírůstek čítače C1 (krok TEXT, násobek 1)
  --increment-2 TEXT    přírůstek čítače C2
                        X, Y, odchylky a kroky se čtou jako v jejich polích okna:
                        číslo na začátku textu, mezery se přeskakují, také &H10
                        a &O17; text bez čísla je 0
  --size ŠxV            velikost obrázku v bodech, nejvýše )" +
         std::to_string(kCanvasMaxSide) + R"( na stranu,
                        pokud na obrázek stačí paměť (nejvýše tři čtvrtiny
                        operační paměti)
  --scale K             obrazec K-krát větší (K kladné desetinné číslo): velikost
                        obrázku, zvětšení, ruční střed a odchylky krát K; ostatní
                        volby nastavení platí pro obrázek před zvětšením. K se
                        zaokrouhlí na nejbližší číslo float, strany obrázku na celé
                        body (polovina k sudému), zvětšení a odchylky se násobí
                        při kreslení a součin se zaokrouhlí na float; recept
                        výsledku nese K v poli Scale
  --print ŠxV{mm,cm,in} obrázek na stránku tisku, například 40x30cm, při --dpi
                        (bez volby )" +
         std::to_string(kDefaultPrintDpi) + R"(): strany stránky v bodech zaokrouhlené
                        na celé, obrazec co největší se stranami v poměru plátna
                        receptu, uprostřed, kolem pozadí; dpi se zapíše do obrázku
  --background BARVA    barva pozadí: číslo červená + 256 × zelená + 65536 × modrá,
                        nebo #RRGGBB
  --recipe SOUBOR       nastavení z receptu obrázku PNG, videa MP4, WebM či GIF nebo
                        z textového souboru s receptem (podle prvního řádku,
                        ne podle názvu);
                        volby ho přepíší.
                        Recept, jehož obrázek nebyl nakreslen s jedním nastavením
                        (Changed 1), vypíše varování: kreslí se obrazec nastavení
                        při uložení, ne ten obrázek

Kreslení:
  --passes N            počet průchodů. Bez volby s --recipe počet z receptu,
                        jinak jeden celý cyklus: dokud nejsou oba čítače ve stejném
                        průchodu opět na 0 (nejvýše )" +
         std::to_string(kCycleLimit) + R"( průchodů)
  --seed N              semínko náhodné posloupnosti (odchylka, barvy 4); bez volby
                        semínko z receptu, jinak 1
  --threads N           počet vláken, od 1 do 1024; bez volby všechna jádra, která
                        smí program použít. Obrázek je s každým počtem stejný.

)" + StyleHelpText() +
         R"(
Kontrola a výstup:
  --verify OBRÁZEK.png  nakreslí obrázek znovu podle jeho receptu a porovná ho
                        s body obrázku: návratový kód 0, když se shoduje každý bod,
                        jinak 1 a počet odlišných bodů; výstupní soubor se nezadává
  --print-recipe SOUBOR vypíše recept obrázku PNG (videa nebo textového souboru)
                        na standardní výstup, tak jak je uložen
  --strict              recept s Changed 1 je chyba: nic se nekreslí ani neuloží
  --quiet               bez ukazatele průběhu a bez varování
  --dpi N               rozlišení zapsané do obrázku pro tisk, v bodech na palec
                        (1 až )" +
         std::to_string(kMaxDpi) + R"(; bez volby 96 jako v okně)
  --compression N       komprese PNG od 0 (nejrychlejší, největší soubor) do 9
                        (nejmenší soubor, nejpomalejší); bez volby 4
  --format png|bmp|svg  formát výstupu: pro VÝSTUP - a pro soubor bez přípony
                        .png, .bmp nebo .svg; příponě nesmí odporovat

Plotr (VÝSTUP .svg nebo --format svg): body průchodů v jejich pořadí jako tahy
pera, jedna vrstva Inkscape na pero, od světlého k tmavému; recept je v metadatech
(--recipe, --print-recipe, --verify ho čtou). Obrazec, který se opakuje, se
kreslí jednou dokola; obrazec s odchylkou jako tečky, jedna na bod.
  --join-distance MM    tah se přeruší, kde je další bod dál než MM milimetrů
                        (výchozí )" +
         Exact(plot::kDefaultJoinDistance) + R"(), nebo kde se mění pero
  --pens N              počet per (1 až )" +
         std::to_string(plot::kMaxPens) + R"(): barvy bodů se sloučí do N barev;
                        bez volby každá barva své pero, je-li jich nejvýše )" +
         std::to_string(plot::kDefaultPens) + R"(,
                        jinak )" +
         std::to_string(plot::kDefaultPens) + R"( barev vybraných z bodů (medián řezu)
  --pen-width MM        šířka čáry pera (výchozí )" +
         Exact(plot::kDefaultPenWidth) + R"( mm)
  --tolerance MM        zjednodušení tahů: čára se od bodů odchýlí nejvýše o MM
                        (výchozí )" +
         Exact(plot::kDefaultTolerance) + R"( mm, 0 nezjednodušuje)
  --print ŠxV{mm,cm,in} stránka SVG; obrazec uprostřed v okrajích --margin MM
                        (výchozí )" +
         Exact(kDefaultMargin) + R"( mm). Bez --print je stránkou obrázek při
                        --dpi (bez volby 96), takže SVG přesně překryje obrázek PNG
  --max-overlap N       ochrana papíru: čtvereček 1 mm × 1 mm, přes který už šlo N
                        tahů, další tahy přejdou se zvednutým perem
  --plot-speed MM       rychlost plotru v mm/s pro odhad času (výchozí )" +
         Exact(plot::kDefaultPlotSpeed) + R"()
Na standardní chybový výstup vypíše počet tahů, délku čar s perem dole a nahoře
v metrech a odhad času kreslení (bez --quiet).

  -h, --help            vypíše tuto nápovědu
  -v, --version         vypíše verzi

)" + AnimationHelpText() +
         R"(
Průzkum: kresmar-render --explore N [volby] SLOŽKA
  --explore N           najde N obrazců s nastavením zvoleným náhodně (vzorce, barvy,
                        zvětšení, střed, přírůstky, odchylka, pozadí), nudné vyřadí
                        (prázdné, tečka, přímka, šum, už viděné) a zapíše je do
                        prázdné nebo nové SLOŽKY jako 001.png, 002.png, ... s recepty
                        a přehled sheet.png s čísly. Zadaná nastavení platí pro
                        všechny obrazce; --seed je semínko průzkumu (bez volby nové,
                        vypíše se), --passes průchody každého obrazce (bez volby
                        )" +
         std::to_string(kDefaultExplorePasses) + R"(, s --around průchody obrázku),
                        --size a --style jako jinde
  --around OBRÁZEK.png  obměny obrazce z obrázku: vzorce os zůstávají
  --strength S          síla obměn nad 0 až 1: od postrčení po skok (bez volby )" +
         std::to_string(kDefaultStrength).substr(0, 3) + R"()
  --vary SEZNAM         mění jen nastavení ze seznamu, například zoom-x,increment-2
  --grid NASTAVENÍ[,NASTAVENÍ2]
                        řada N obrázků s nastavením po krocích dolů a nahoru
                        (N liché, uprostřed původní obrazec), se dvěma mřížka N × N.
                        Nastavení: colour-scheme, red, green, blue, custom-colours,
                        zoom-x, zoom-y, centre-x, centre-y, increment-1,
                        increment-2, scatter-x, scatter-y, background

Existující zařízení nebo pojmenovaná roura jako VÝSTUP se zapisuje přímo,
nenahrazuje se; jiný soubor nahradí nový, až když je celý.

Návratový kód: 0 obrázek uložen (s --verify: shodný), 2 chybné volby nebo obrázek,
na který nestačí paměť, 1 kreslení, uložení nebo kontrola selhaly, 128 + číslo
signálu po SIGINT, SIGTERM nebo SIGHUP.
)";
}

}  // namespace kresmar
