// The catalogue: one table for each list (the X and Y formulas, the colour
// schemes, the channel algorithms) with every entry's list text, which
// begins with its formula code, and the sines and cosines its formula
// takes; and the formulas as inline functions of those sines and cosines
// worked out beforehand, shared by the catalogue's Evaluate functions and
// the render pass. A pass takes each sine and cosine it needs once, and
// the sine and the cosine of the same value together, so that the compiler
// can take both in one sincos call where the library has one. Every result
// is the same, bit for bit, as that of the formula written out with a call
// of its own for every sine and cosine it names.
//
// A new entry goes at the end of its table, with a case of its own in the
// formula's switch below; the static_asserts by each switch keep the two in
// step.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/drawing_params.h"
#include "engine/numbers.h"
#include "engine/random.h"

namespace kresmar::formula {

// Which sines and cosines an entry takes.
enum Need : unsigned {
  kSin1 = 1,  // sin C1, or sin ValueX for the colours
  kCos1 = 2,  // cos C1, or cos ValueX
  kSin2 = 4,  // sin C2, or sin ValueY
  kCos2 = 8,  // cos C2, or cos ValueY
};

// An entry of a catalogue: its list text, whose first characters are its
// formula code, and what its formula needs of the sines and cosines that
// the pass takes before it.
struct Entry {
  std::string_view text;
  unsigned needs = 0;
};

// The position formulas of Combo1 (X) and Combo2 (Y), in list order: entry
// 1 first. Entries 1 to 6 are the same on both axes; entry 7 takes the sine
// of C1 for X and its cosine for Y. Entry 3's tangent is shared with
// nothing and is taken where it is used.
inline constexpr Entry kXFormulas[] = {
    {"1 - Sin(C1)", kSin1},
    {"2 - Cos(C1)", kCos1},
    {"3 - Tan(C1)", 0},
    {"4 - Sin(C1) + Sin(C2)", kSin1 | kSin2},
    {"5 - Cos(C2) + abs(sin(c1))", kSin1 | kCos2},
    {"6 - Sqr(Abs(Sin(C1)))", kSin1},
    {"7 - ((Sin(C1) * ((Výška / 4) - (Sin(C2) * 60)))) / 100", kSin1 | kSin2},
};
inline constexpr Entry kYFormulas[] = {
    {"1 - Sin(C1)", kSin1},
    {"2 - Cos(C1)", kCos1},
    {"3 - Tan(C1)", 0},
    {"4 - sin(C1) + sin(C2)", kSin1 | kSin2},
    {"5 - Cos(C2) + abs(sin(c1))", kSin1 | kCos2},
    {"6 - Sqr(Abs(Sin(C1)))", kSin1},
    {"7 - ((Cos(C1) * ((Výška / 4) - (Sin(C2) * 60)))) / 100", kCos1 | kSin2},
};

// The colour schemes of Combo3. Scheme 3 takes the sines of ValueX and
// ValueY itself, and scheme 4 one random number.
inline constexpr Entry kSchemes[] = {
    {"1 - RGB(255,255,255) bílá"},
    {"2 - RGB(0,0,0) černá"},
    {"3 - R=Int(Abs(Sin(X)*250)), G=Int(Abs(Sin(Y)*250)) , B=Int(Abs(Sin(X)*250))"},
    {"4 - Int(Abs((Sin(Rnd(1))*(255^3))))"},
};

// The channel algorithms of Combo4 to Combo6, of ValueX (first) and ValueY
// (second).
inline constexpr Entry kChannels[] = {
    {"1 - 0", 0},
    {"2 - 128", 0},
    {"3 - 255", 0},
    {"4 - Abs(Sin(X))*255", kSin1},
    {"5 - Abs(Sin(Y))*255", kSin2},
    {"6 - Abs(Cos(X))*255", kCos1},
    {"7 - Abs(Cos(Y))*255", kCos2},
};

// The entries the program starts with: X and Y formula 7, colour scheme 3
// and channel algorithm 3.
inline constexpr int kDefaultPosition = 7;
inline constexpr int kDefaultScheme = 3;
inline constexpr int kDefaultChannel = 3;

// True when every text of `entries` begins with its entry number (1 first)
// and " - ", so that the codes are those of their places and no two alike.
template <std::size_t N>
constexpr bool NumberedInOrder(const Entry (&entries)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    const std::string_view text = entries[i].text;
    std::size_t digits = 0;
    for (std::size_t n = i + 1; n != 0; n /= 10) ++digits;
    if (text.size() < digits + 3) return false;
    std::size_t n = i + 1;
    for (std::size_t k = digits; k-- > 0; n /= 10) {
      if (text[k] != static_cast<char>('0' + n % 10)) return false;
    }
    if (text.substr(digits, 3) != " - ") return false;
  }
  return true;
}
static_assert(NumberedInOrder(kXFormulas) && NumberedInOrder(kYFormulas) &&
              NumberedInOrder(kSchemes) && NumberedInOrder(kChannels));
static_assert(std::size(kXFormulas) == std::size(kYFormulas),
              "the X and Y lists hold the same formulas");
static_assert(kDefaultPosition <= std::ssize(kXFormulas) &&
              kDefaultScheme <= std::ssize(kSchemes) && kDefaultChannel <= std::ssize(kChannels));

// What entry `entry` of `entries` needs; none for 0 and any number outside
// the table.
template <std::size_t N>
constexpr unsigned NeedsOf(const Entry (&entries)[N], int entry) {
  return entry >= 1 && entry <= static_cast<int>(N) ? entries[entry - 1].needs : 0;
}

// The sine and the cosine of one value, each only when it is needed.
struct SinCos {
  double sin = 0;
  double cos = 0;
};

inline SinCos SinCosOf(double x, bool wantSin, bool wantCos) {
  SinCos result;
  if (wantSin && wantCos) {
    result.sin = std::sin(x);
    result.cos = std::cos(x);
  } else if (wantSin) {
    result.sin = std::sin(x);
  } else if (wantCos) {
    result.cos = std::cos(x);
  }
  return result;
}

// The sines and cosines of two values (C1 and C2, or ValueX and ValueY)
// that `needs` asks for.
struct PairTrig {
  SinCos first;
  SinCos second;
};

inline PairTrig PairTrigOf(unsigned needs, double first, double second) {
  return {SinCosOf(first, (needs & kSin1) != 0, (needs & kCos1) != 0),
          SinCosOf(second, (needs & kSin2) != 0, (needs & kCos2) != 0)};
}

constexpr unsigned PositionNeeds(int entry, bool isY) {
  return isY ? NeedsOf(kYFormulas, entry) : NeedsOf(kXFormulas, entry);
}

// The value of a position entry (1 to 7; any other gives 0) in double.
static_assert(std::size(kXFormulas) == 7, "Position has a case for each position formula");
inline double Position(int entry, bool isY, const PairTrig& trig, double c1, double canvasSize) {
  switch (entry) {
    case 1:
      return trig.first.sin;
    case 2:
      return trig.first.cos;
    case 3:
      return std::tan(c1);
    case 4:
      return trig.first.sin + trig.second.sin;
    case 5:
      return trig.second.cos + std::fabs(trig.first.sin);
    case 6:
      return std::sqrt(std::fabs(trig.first.sin));
    case 7: {
      // (size / 4 - 60 sin C2) times the sine or cosine of C1, then / 100.
      const double quarter = canvasSize / 4;
      const double wave = trig.second.sin * 60;
      const double trigC1 = isY ? trig.first.cos : trig.first.sin;
      return trigC1 * (quarter - wave) / 100;
    }
    default:
      return 0;
  }
}

// Both position formulas of a pass, with `trig` holding at least what
// PositionNeeds asks for; an entry of 0 leaves its value as it is.
inline void PositionsWith(const PairTrig& trig, int xEntry, int yEntry, float c1, float canvasWidth,
                          float canvasHeight, float& valueX, float& valueY) {
  if (xEntry != 0) valueX = ToSingle(Position(xEntry, false, trig, c1, canvasWidth));
  if (yEntry != 0) valueY = ToSingle(Position(yEntry, true, trig, c1, canvasHeight));
}

inline void Positions(int xEntry, int yEntry, float c1, float c2, float canvasWidth,
                      float canvasHeight, float& valueX, float& valueY) {
  const PairTrig trig =
      PairTrigOf(PositionNeeds(xEntry, false) | PositionNeeds(yEntry, true), c1, c2);
  PositionsWith(trig, xEntry, yEntry, c1, canvasWidth, canvasHeight, valueX, valueY);
}

// A component of colour scheme 3 from the sine of its value: the integer
// part of |250 sin|, as a 16-bit integer. A sine lies within -1 to 1, so
// the product lies within 0 to 250 and its integer part is its truncation;
// the sine of an infinity or of NaN is NaN, whose integer part is 0.
inline std::int32_t SchemeComponent(double sine) {
  const double product = std::fabs(sine * 250);
  return product >= 0 ? static_cast<std::int32_t>(product) : 0;
}

// Scheme 3: red and blue from sin ValueX, green from sin ValueY.
inline float Scheme3Colour(std::int32_t red, std::int32_t green) {
  return static_cast<float>(red + 256 * green + 65536 * red);
}
inline float Scheme3(double sinX, double sinY) {
  return Scheme3Colour(SchemeComponent(sinX), SchemeComponent(sinY));
}

// Scheme 4 from its random number u.
inline float Scheme4(double u) {
  constexpr double kCube = 255.0 * 255.0 * 255.0;
  return ToSingle(IntPart(std::fabs(std::sin(u) * kCube)));
}

// A colour scheme (1 to 4; any other gives 0). Scheme 3 takes sin ValueX
// once for red and blue; scheme 4 draws one number from `random`.
static_assert(std::size(kSchemes) == 4, "Scheme has a case for each colour scheme");
inline float Scheme(int entry, float valueX, float valueY, Random& random) {
  switch (entry) {
    case 1:
      return static_cast<float>(kLargestColour);
    case 2:
      return 0.0f;
    case 3:
      return Scheme3(std::sin(static_cast<double>(valueX)), std::sin(static_cast<double>(valueY)));
    case 4:
      return Scheme4(random.Next());
    default:
      return 0.0f;
  }
}

// Channel algorithms 4 to 7 take the sine or the cosine of ValueX or
// ValueY; entries 1 to 3 are constants.
constexpr unsigned ChannelNeeds(int entry) { return NeedsOf(kChannels, entry); }

// The value of a channel entry (1 to 7; any other gives 0), with `trig`
// holding what ChannelNeeds asks for, of ValueX first and ValueY second.
static_assert(std::size(kChannels) == 7, "Channel has a case for each channel algorithm");
inline float Channel(int entry, const PairTrig& trig) {
  switch (entry) {
    case 1:
      return 0.0f;
    case 2:
      return 128.0f;
    case 3:
      return 255.0f;
    case 4:
      return ToSingle(std::fabs(trig.first.sin) * 255);
    case 5:
      return ToSingle(std::fabs(trig.second.sin) * 255);
    case 6:
      return ToSingle(std::fabs(trig.first.cos) * 255);
    case 7:
      return ToSingle(std::fabs(trig.second.cos) * 255);
    default:
      return 0.0f;
  }
}

}  // namespace kresmar::formula
