/*
 * Computes what the picture size dialog shows and stores, from plain numbers and texts.
 * RunUpdatePreview is the centre: it reads the boxes, replaces unusable sides by 1, writes the
 * height from DerivedHeightText and returns the rectangle from PreviewFor, which DrawnPreviewIn
 * cuts to whole visible pixels. AcceptedSize and SideName apply the same above-0 rule, so that
 * "OK" agrees with the preview. No state is kept here; the entered size belongs to the caller.
 */
#include "ui/dialogs/picture_size_rules.h"

#include <algorithm>
#include <cmath>

#include "engine/numbers.h"

namespace kresmar {

AspectMode AspectForSize(float width, float height) {
  // The three tests run one after the other, as the options are selected
  // one after the other; at most one of them can hold.
  AspectMode mode = AspectMode::Off;
  if (width == height) mode = AspectMode::Square;
  if (height == 0) return mode;  // no quotient, so no ratio
  // Both sides of the comparisons below are rounded to float in the same way, so exact equality
  // works: 800 / 600 matches 4 / 3, while 1366 / 768 is about 1.7786 and misses 16 / 9.
  const float ratio = ToSingle(static_cast<double>(width) / height);
  if (ratio == ToSingle(4.0 / 3.0)) mode = AspectMode::FourThree;
  if (ratio == ToSingle(16.0 / 9.0)) mode = AspectMode::SixteenNine;
  return mode;
}

float ReadBoxNumber(std::string_view utf8Text) { return ToSingle(TextToNumber(utf8Text)); }

float AtLeastOne(float value) { return value > 0 ? value : 1.0f; }

std::optional<std::string> DerivedHeightText(AspectMode mode, float width,
                                             std::string_view decimalSeparator) {
  switch (mode) {
    case AspectMode::Square:
      return SingleToText(width, decimalSeparator);
    case AspectMode::FourThree:
      // A width of 1366 gives 1024.5 and so 1024 here; for "16 : 9" it gives 768.375 and so 768.
      return NumberToText(IntPart(static_cast<double>(width) * 0.75), 15, decimalSeparator);
    case AspectMode::SixteenNine:
      return NumberToText(IntPart(static_cast<double>(width) * 0.5625), 15, decimalSeparator);
    case AspectMode::Off:
      break;
  }
  return std::nullopt;
}

PreviewGeometry PreviewFor(AspectMode mode, float enteredWidth, float enteredHeight) {
  constexpr double h = kPreviewHeight;
  float width = 0;
  switch (mode) {
    case AspectMode::Square:
      width = kPreviewHeight;
      break;
    case AspectMode::FourThree:
      width = static_cast<float>(IntPart(4.0 / 3.0 * h));
      break;
    case AspectMode::SixteenNine:
      width = static_cast<float>(IntPart(16.0 / 9.0 * h));
      break;
    case AspectMode::Off: {
      // Float quotient, then times 25, each rounded to float; ToSingle
      // keeps a quotient beyond the float range at the largest float.
      const double height = enteredHeight > 0 ? enteredHeight : 1.0;
      // For 800 x 600 the ratio is about 1.3333 and the width about 33.33, where "4 : 3" gives a
      // whole 33.
      const float ratio = ToSingle(static_cast<double>(enteredWidth) / height);
      width = ToSingle(static_cast<double>(ratio) * h);
      break;
    }
  }
  // Half the width is cut to an integer, so a width of 25 gives 136 - 12 = 124.
  const float left = ToSingle(kPreviewCentre - IntPart(static_cast<double>(width) / 2));
  return {width, left};
}

// Stays in double until both edges are clamped, because converting a huge value to int would be
// undefined. For 1600 x 100 the preview is 400 wide from -64 to 336; in a client area of 273 that
// leaves 0 to 273 with neither side line.
DrawnPreview DrawnPreviewIn(PreviewGeometry preview, int clientWidth) {
  const double client = std::max(clientWidth, 0);
  double width = std::nearbyint(static_cast<double>(preview.width));
  if (!(width > 0)) width = 0;  // also NaN
  double left = std::nearbyint(static_cast<double>(preview.left));
  if (std::isnan(left)) left = 0;
  const double right = left + width;
  const double visibleLeft = std::clamp(left, 0.0, client);
  const double visibleRight = std::clamp(right, 0.0, client);
  DrawnPreview drawn{};
  drawn.left = static_cast<int>(visibleLeft);
  if (visibleRight <= visibleLeft) {
    drawn.width = 0;
    return drawn;
  }
  drawn.width = static_cast<int>(visibleRight - visibleLeft);
  drawn.leftEdge = left >= 0;
  drawn.rightEdge = right <= client;
  return drawn;
}

PictureSize AcceptedSize(std::string_view widthText, std::string_view heightText) {
  return {AtLeastOne(ReadBoxNumber(widthText)), AtLeastOne(ReadBoxNumber(heightText))};
}

PreviewGeometry RunUpdatePreview(SizeBoxes& boxes, AspectMode mode, EnteredSize& entered,
                                 std::string_view decimalSeparator) {
  entered.width = ReadBoxNumber(boxes.WidthText());
  entered.height = ReadBoxNumber(boxes.HeightText());
  if (!(entered.width > 0)) {
    entered.width = 1;
    // With "1 : 1", an emptied width box and 600 as height, this write starts a nested run that
    // sets the height box to 1. Back here entered is already 1 x 1, and the write below changes
    // nothing.
    boxes.SetWidthText("1");
  }
  // An unusable height counts as 1 while the user types; both boxes keep
  // what was typed.
  if (!(entered.height > 0)) entered.height = 1;
  // A width of 1 with "4 : 3" derives a height of 0; the box keeps that 0, and the nested run
  // counts it as 1.
  if (const auto height = DerivedHeightText(mode, entered.width, decimalSeparator)) {
    boxes.SetHeightText(*height);
  }
  return PreviewFor(mode, entered.width, entered.height);
}

// Text after the number stays in the name: "12abc" is read as 12 but named in full.
std::string SideName(std::string_view boxText) {
  if (!(ReadBoxNumber(boxText) > 0)) return "1";
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!boxText.empty() && blank(boxText.front())) boxText.remove_prefix(1);
  while (!boxText.empty() && blank(boxText.back())) boxText.remove_suffix(1);
  return std::string(boxText);
}

}  // namespace kresmar
