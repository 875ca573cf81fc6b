// Writes the program icon, a rosette of coloured points on a dark tile, as
// SVG to standard output. The committed kresmar.svg was made with:
//   g++ -std=c++20 -O2 -o make_icon make_icon.cpp && ./make_icon > kresmar.svg
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Hue (0..1) to an sRGB colour, full saturation, bright.
void HueToRgb(double hue, int& r, int& g, int& b) {
  const double h = std::fmod(hue, 1.0) * 6.0;
  const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
  double rf = 0, gf = 0, bf = 0;
  switch (static_cast<int>(h)) {
    case 0:
      rf = 1;
      gf = x;
      break;
    case 1:
      rf = x;
      gf = 1;
      break;
    case 2:
      gf = 1;
      bf = x;
      break;
    case 3:
      gf = x;
      bf = 1;
      break;
    case 4:
      rf = x;
      bf = 1;
      break;
    default:
      rf = 1;
      bf = x;
      break;
  }
  // Lift towards white a little so the dots glow on the dark tile.
  r = static_cast<int>(std::lround(255 * (0.25 + 0.75 * rf)));
  g = static_cast<int>(std::lround(255 * (0.25 + 0.75 * gf)));
  b = static_cast<int>(std::lround(255 * (0.25 + 0.75 * bf)));
}

}  // namespace

int main() {
  std::printf(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 256 256\">\n"
      "  <defs>\n"
      "    <radialGradient id=\"tile\" cx=\"50%%\" cy=\"45%%\" r=\"70%%\">\n"
      "      <stop offset=\"0\" stop-color=\"#232a45\"/>\n"
      "      <stop offset=\"1\" stop-color=\"#0b0d17\"/>\n"
      "    </radialGradient>\n"
      "  </defs>\n"
      "  <rect x=\"4\" y=\"4\" width=\"248\" height=\"248\" rx=\"36\" "
      "fill=\"url(#tile)\"/>\n"
      "  <g>\n");
  // A seven-petalled trail: the radius swings with 7 t while the angle runs
  // once round, sampled at even steps so the dots crowd where it turns.
  constexpr int kDots = 350;
  for (int i = 0; i < kDots; ++i) {
    const double t = 2 * kPi * i / kDots;
    const double radius =
        58 + 52 * std::sin(7 * t + kPi / 2) * std::cos(2 * t) * 0.5 + 40 * std::sin(7 * t);
    const double x = 128 + radius * std::cos(t) * 0.95;
    const double y = 128 + radius * std::sin(t) * 0.95;
    int r = 0, g = 0, b = 0;
    HueToRgb(static_cast<double>(i) / kDots, r, g, b);
    const double dot = 2.2 + 1.6 * (0.5 + 0.5 * std::cos(7 * t));
    std::printf("    <circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"#%02x%02x%02x\"/>\n", x, y,
                dot, r, g, b);
  }
  // A small bright core.
  std::printf(
      "    <circle cx=\"128\" cy=\"128\" r=\"7\" fill=\"#ffffff\"/>\n"
      "  </g>\n"
      "</svg>\n");
  return 0;
}
