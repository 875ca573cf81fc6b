// The arithmetic of the picture size dialog, free of widgets: which aspect
// ratio a stored size selects, the height a fixed ratio derives from a
// width, the preview rectangle and the size that "OK" accepts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kresmar {

// Which of the four option buttons is selected.
enum class AspectMode {
  Off,          // "Vypnuto": width and height typed freely
  Square,       // "1 : 1"
  FourThree,    // "4 : 3"
  SixteenNine,  // "16 : 9"
};

// The mode selected when the dialog opens with a stored size: "1 : 1" for
// equal sides, "4 : 3" or "16 : 9" when width / height rounded to float is
// exactly 4/3 or 16/9 rounded to float, otherwise "Vypnuto". A zero height
// matches no ratio; 0 x 0 counts as equal sides.
AspectMode AspectForSize(float width, float height);

// A box text read as a number (the longest leading number, "." as the
// separator), rounded to float; values beyond the float range give the
// largest float of their sign.
float ReadBoxNumber(std::string_view utf8Text);

// A width or height that is not above 0 (empty, letters, 0, negative) is 1.
float AtLeastOne(float value);

// The height text that a fixed ratio writes into the height box for a
// width: the width itself for "1 : 1", the integer part of the width times
// 0.75 or 0.5625 (up to 15 significant digits) for "4 : 3" and "16 : 9".
// Nothing for "Vypnuto".
std::optional<std::string> DerivedHeightText(AspectMode mode, float width,
                                             std::string_view decimalSeparator);

// The preview rectangle: it stands on y = 128, is 25 high and is centred on
// x = 136. Its width is 25 for "1 : 1", 33 for "4 : 3", 44 for "16 : 9" and
// width / height x 25 (not rounded) for "Vypnuto". Both numbers are always
// finite: a quotient beyond the float range gives the largest float. A
// height not above 0 counts as 1, as the dialog makes it.
struct PreviewGeometry {
  float width;
  float left;
};
inline constexpr int kPreviewTop = 128;
inline constexpr int kPreviewHeight = 25;
inline constexpr int kPreviewCentre = 136;
PreviewGeometry PreviewFor(AspectMode mode, float enteredWidth, float enteredHeight);

// The part of the preview that is drawn inside a client area `clientWidth`
// wide, in whole pixels: the width rounded (halves to even), the rectangle
// cut at the edges of the client area. The left and right border lines are
// drawn only when that edge lies inside. Defined for every input, however
// large.
struct DrawnPreview {
  int left;
  int width;  // 0: nothing to draw
  bool leftEdge;
  bool rightEdge;
};
DrawnPreview DrawnPreviewIn(PreviewGeometry preview, int clientWidth);

// The size that "OK" takes from the two box texts: each read as a number
// and made at least 1.
struct PictureSize {
  float width;
  float height;
};
PictureSize AcceptedSize(std::string_view widthText, std::string_view heightText);

// The two size boxes as the dialog's UpdatePreview uses them. Writing a
// text that differs from the one a box holds raises the box's change
// notification, which runs UpdatePreview again, nested, before the write
// returns; writing the same text again raises nothing. Texts are UTF-8.
class SizeBoxes {
 public:
  virtual std::string WidthText() const = 0;
  virtual std::string HeightText() const = 0;
  virtual void SetWidthText(const std::string& text) = 0;
  virtual void SetHeightText(const std::string& text) = 0;

 protected:
  ~SizeBoxes() = default;
};

// The width and height as last read from the boxes. One pair for the
// dialog, shared by nested runs: an outer run goes on with what a nested run
// left in it.
struct EnteredSize {
  float width = 0;
  float height = 0;
};

// One run of UpdatePreview in aspect mode `mode`: reads both boxes into
// `entered`; a width not above 0 becomes 1 and the width box gets "1"; a
// height not above 0 counts as 1 and both boxes keep what was typed; a fixed
// ratio writes its derived height into the height box. Gives the preview of
// the entered size as it stands when the run ends.
PreviewGeometry RunUpdatePreview(SizeBoxes& boxes, AspectMode mode, EnteredSize& entered,
                                 std::string_view decimalSeparator);

// How a refused size names one side: the box's text without the blanks
// around it, as the user typed it (also a number beyond the float range,
// which the side itself cannot hold), or "1" where "OK" makes the side 1.
std::string SideName(std::string_view boxText);

}  // namespace kresmar
