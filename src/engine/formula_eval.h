// The formulas of the catalogue as inline functions of sines and cosines
// worked out beforehand, shared by the catalogue's Evaluate functions and
// the render pass. A pass takes each sine and cosine it needs once, and
// the sine and the cosine of the same value together, so that the compiler
// can take both in one sincos call where the library has one. Every result
// is the same, bit for bit, as that of the formula written out with a call
// of its own for every sine and cosine it names.
#pragma once

#include <cmath>
#include <cstdint>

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

// Position formulas. Entries 1 to 6 are the same on both axes; entry 7
// takes the sine of C1 for X and its cosine for Y. Entry 3's tangent is
// shared with nothing and is taken where it is used.
inline constexpr unsigned kPositionNeeds[2][8] = {
    {0, kSin1, kCos1, 0, kSin1 | kSin2, kSin1 | kCos2, kSin1, kSin1 | kSin2},  // X
    {0, kSin1, kCos1, 0, kSin1 | kSin2, kSin1 | kCos2, kSin1, kCos1 | kSin2},  // Y
};

constexpr unsigned PositionNeeds(int entry, bool isY) {
  return entry >= 0 && entry < 8 ? kPositionNeeds[isY ? 1 : 0][entry] : 0;
}

// The value of a position entry (1 to 7; any other gives 0) in double.
inline double Position(int entry, bool isY, const PairTrig& trig, double c1,
                       double canvasSize) {
  switch (entry) {
    case 1: return trig.first.sin;
    case 2: return trig.first.cos;
    case 3: return std::tan(c1);
    case 4: return trig.first.sin + trig.second.sin;
    case 5: return trig.second.cos + std::fabs(trig.first.sin);
    case 6: return std::sqrt(std::fabs(trig.first.sin));
    case 7: {
      // (size / 4 - 60 sin C2) times the sine or cosine of C1, then / 100.
      const double quarter = canvasSize / 4;
      const double wave = trig.second.sin * 60;
      const double trigC1 = isY ? trig.first.cos : trig.first.sin;
      return trigC1 * (quarter - wave) / 100;
    }
    default: return 0;
  }
}

// Both position formulas of a pass, with `trig` holding at least what
// PositionNeeds asks for; an entry of 0 leaves its value as it is.
inline void PositionsWith(const PairTrig& trig, int xEntry, int yEntry, float c1,
                          float canvasWidth, float canvasHeight, float& valueX,
                          float& valueY) {
  if (xEntry != 0) valueX = ToSingle(Position(xEntry, false, trig, c1, canvasWidth));
  if (yEntry != 0) valueY = ToSingle(Position(yEntry, true, trig, c1, canvasHeight));
}

inline void Positions(int xEntry, int yEntry, float c1, float c2, float canvasWidth,
                      float canvasHeight, float& valueX, float& valueY) {
  const PairTrig trig = PairTrigOf(PositionNeeds(xEntry, false) | PositionNeeds(yEntry, true),
                                   c1, c2);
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
inline float Scheme(int entry, float valueX, float valueY, Random& random) {
  switch (entry) {
    case 1: return 16777215.0f;
    case 2: return 0.0f;
    case 3: return Scheme3(std::sin(static_cast<double>(valueX)),
                           std::sin(static_cast<double>(valueY)));
    case 4: return Scheme4(random.Next());
    default: return 0.0f;
  }
}

// Channel algorithms 4 to 7 take the sine or the cosine of ValueX or
// ValueY; entries 1 to 3 are constants.
inline constexpr unsigned kChannelNeeds[8] = {0, 0, 0, 0, kSin1, kSin2, kCos1, kCos2};

constexpr unsigned ChannelNeeds(int entry) {
  return entry >= 0 && entry < 8 ? kChannelNeeds[entry] : 0;
}

// The value of a channel entry (1 to 7; any other gives 0), with `trig`
// holding what ChannelNeeds asks for, of ValueX first and ValueY second.
inline float Channel(int entry, const PairTrig& trig) {
  switch (entry) {
    case 1: return 0.0f;
    case 2: return 128.0f;
    case 3: return 255.0f;
    case 4: return ToSingle(std::fabs(trig.first.sin) * 255);
    case 5: return ToSingle(std::fabs(trig.second.sin) * 255);
    case 6: return ToSingle(std::fabs(trig.first.cos) * 255);
    case 7: return ToSingle(std::fabs(trig.second.cos) * 255);
    default: return 0.0f;
  }
}

}  // namespace kresmar::formula
