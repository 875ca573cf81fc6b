#include "render/density_options.h"

#include <cmath>

#include "canvas/pixel_rules.h"
#include "engine/counter_orbit.h"
#include "engine/text_utils.h"

namespace kresmar {

namespace {

// A finite decimal within (low, high], as a float.
bool ReadPositive(std::string_view text, double high, float& value) {
  double number = 0;
  if (!ParseExact(text, number) || !std::isfinite(number)) return false;
  if (!(number > 0 && number <= high)) return false;
  const auto single = static_cast<float>(number);
  if (!(single > 0)) return false;
  value = single;
  return true;
}

}  // namespace

bool IsStyleOption(std::string_view name) {
  return name == "--style" || name == "--supersample" || name == "--gamma" ||
         name == "--brightness" || name == "--density" || name == "--depth";
}

std::string ReadStyleOption(std::string_view name, std::string_view value,
                            StyleOptions& options) {
  if (name == "--style") {
    if (value != "plain" && value != "density") return "čeká se plain nebo density";
    options.density = value == "density";
  } else if (name == "--supersample") {
    std::uint64_t k = 0;
    if (!ParseExact(value, k) || k < 1 || k > 4) return "čeká se celé číslo od 1 do 4";
    options.supersample = k;
  } else if (name == "--gamma") {
    float gamma = 0;
    if (!ReadPositive(value, 10, gamma)) return "čeká se číslo větší než 0 a nejvýše 10";
    options.gamma = gamma;
  } else if (name == "--brightness") {
    float brightness = 0;
    if (!ReadPositive(value, 100, brightness)) return "čeká se číslo větší než 0 a nejvýše 100";
    options.brightness = brightness;
  } else if (name == "--density") {
    float perPixel = 0;
    if (!ReadPositive(value, 1e15, perPixel)) return "čeká se číslo větší než 0 a nejvýše 1e15";
    options.perPixel = perPixel;
  } else if (name == "--depth") {
    if (value != "8" && value != "16") return "čeká se 8 nebo 16";
    options.depth = value == "8" ? 8 : 16;
  }
  return {};
}

Result<void> CheckStyleOptions(const StyleOptions& options, bool passesGiven, bool png) {
  if (options.perPixel && passesGiven) {
    return Unexpected("Volby --passes a --density nelze zadat spolu: obě určují počet průchodů.");
  }
  if (options.depth == 16 && !png) {
    return Unexpected("Volba --depth 16 platí jen pro výstup PNG; BMP má 8 bitů na složku.");
  }
  if (options.density == false) {
    for (const auto& [given, name] :
         {std::pair{options.supersample.has_value(), "--supersample"},
          std::pair{options.gamma.has_value(), "--gamma"},
          std::pair{options.brightness.has_value(), "--brightness"}}) {
      if (given) {
        return Unexpected(std::string("Volba ") + name + " platí jen s --style density.");
      }
    }
  }
  return {};
}

void ApplyStyleOptions(const StyleOptions& options, Recipe& recipe) {
  if (options.density == false) {
    recipe.densityStyle.reset();
    return;
  }
  const bool anyStyle = options.density || options.supersample || options.gamma ||
                        options.brightness;
  if (!recipe.densityStyle && !anyStyle) return;
  if (!recipe.densityStyle) recipe.densityStyle = RecipeDensityStyle{};
  RecipeDensityStyle& style = *recipe.densityStyle;
  if (options.supersample) style.supersample = *options.supersample;
  if (options.gamma) style.gamma = *options.gamma;
  if (options.brightness) style.brightness = *options.brightness;
  if (options.perPixel) style.density = *options.perPixel;
}

std::optional<std::uint64_t> PassesPerPixel(float perPixel, const Recipe& recipe) {
  const double pixels = CanvasAreaSide(recipe.pictureWidth) * CanvasAreaSide(recipe.pictureHeight);
  const double passes = std::nearbyint(static_cast<double>(perPixel) * pixels);
  if (!(passes <= static_cast<double>(kMaxDensityPasses))) return std::nullopt;
  return passes < 1 ? 1 : static_cast<std::uint64_t>(passes);
}

std::optional<std::uint64_t> RecipePassesPerPixel(const Recipe& recipe) {
  if (!recipe.densityStyle || !recipe.densityStyle->density) return std::nullopt;
  return PassesPerPixel(*recipe.densityStyle->density, recipe);
}

std::string IncompleteFigureWarning(const Recipe& recipe, std::uint64_t passes) {
  // A counter's orbit closes within 360001 passes.
  constexpr std::uint64_t kFollowed = 360'001;
  const auto joint = JointRepeatOf(CounterOrbit(recipe.startC1, recipe.increment1, kFollowed),
                                   CounterOrbit(recipe.startC2, recipe.increment2, kFollowed));
  if (!joint) return {};
  // Every point of the cycle is drawn by the end of its first round.
  const std::uint64_t whole = joint->tail + joint->cycle;
  if (passes >= whole) return {};
  return "Obrazec není celý: čítače se k prvnímu opakování dostanou až po " +
         std::to_string(whole) + " průchodech, kreslí se jich " + std::to_string(passes) + ".";
}

std::string StyleHelpText() {
  return R"(Styl obrázku:
  --style plain|density plain: každý bod nastaví svůj bod obrázku (výchozí, jako okno);
                        density: body se počítají a obrázek ukazuje, kolik jich kam
                        padlo, tóny barvy bodů nad barvou pozadí
  --supersample K       u density K × K počítadel na bod obrázku (1 až 4, výchozí 2):
                        hladké okraje
  --gamma G             u density gama tónové křivky (větší než 0, nejvýše 10,
                        výchozí 2.2); větší gama zvedá slabé tóny
  --brightness B        u density jas (větší než 0, nejvýše 100, výchozí 1.5)
  --density D           D průchodů na bod obrázku místo --passes, takže obrázek
                        dvojnásobné šířky a výšky dostane čtyřikrát víc průchodů
                        a vypadá stejně
  --depth 8|16          bitů na barevnou složku PNG (výchozí 8); 16 zachová jemné
                        tóny hustotního obrázku
)";
}

}  // namespace kresmar
