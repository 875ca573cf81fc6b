// libFuzzer target: the picture size dialog's rules, driven as the dialog
// drives them. Two boxes hold texts; writing a text that differs raises the
// box's change, which runs UpdatePreview again, nested; an option that gets
// selected runs UpdateAspect; the height box takes typing only in
// "Vypnuto"; "OK" takes the size from the boxes and, when the canvas can
// have it, the dialog opens again on it. Aborts when a value is not finite,
// the entered size is not above 0, the preview leaves the dialog, a fixed
// ratio leaves the height box out of step with the width, a refused side's
// name reads as another number, or the updates nest without end.
//
// Input layout (short inputs are padded with zero bytes):
//   bytes 0-3   the stored width, a float XORed with 640 (zero bytes: 640)
//   bytes 4-7   the stored height, a float XORed with 480
//   byte  8     the decimal separator (".", ",", U+066B or none)
//   the rest    actions, each one byte: its value modulo 5 is
//               0 type into the width box, 1 type into the height box (the
//               text follows, up to a NUL byte), 2 select the option of the
//               next byte modulo 4, 3 press "OK", 4 open the dialog again
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "canvas/pixel_rules.h"
#include "engine/numbers.h"
#include "fuzz_support.h"
#include "ui/dialogs/picture_size_rules.h"

namespace kresmar::fuzz {
const char* const kTargetName = "picture_size_fuzzer";
}  // namespace kresmar::fuzz

namespace {

using namespace kresmar;
using fuzz::Check;
using fuzz::Fail;
using fuzz::ReadFloatXor;

constexpr std::size_t kHeaderSize = 9;
constexpr int kClientWidth = 273;  // the dialog's client area
constexpr int kDepthLimit = 8;

// The dialog with its two boxes and four options, as plain state.
class Dialog : public SizeBoxes {
 public:
  explicit Dialog(std::string separator) : separator_(std::move(separator)) {}

  // A new dialog: the design texts, "Vypnuto", then the load sequence.
  void Open(float width, float height) {
    width_ = "800";
    height_ = "600";
    mode_ = AspectMode::Off;
    heightEnabled_ = true;
    entered_ = {};
    Select(AspectMode::Off);
    SetWidthText(SingleToText(width, separator_));
    SetHeightText(SingleToText(height, separator_));
    const AspectMode mode = AspectForSize(width, height);
    if (mode != AspectMode::Off) Select(mode);
  }

  std::string WidthText() const override { return width_; }
  std::string HeightText() const override { return height_; }
  void SetWidthText(const std::string& text) override {
    if (text == width_) return;
    width_ = text;
    UpdatePreview();
  }
  void SetHeightText(const std::string& text) override {
    if (text == height_) return;
    height_ = text;
    UpdatePreview();
  }

  void TypeWidth(const std::string& text) { SetWidthText(text); }
  void TypeHeight(const std::string& text) {
    if (heightEnabled_) SetHeightText(text);  // a disabled box takes no typing
  }

  // An option that was not selected raises its click.
  void Select(AspectMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    heightEnabled_ = mode_ == AspectMode::Off;  // UpdateAspect
    UpdatePreview();
  }

  // "OK": the size the boxes give, and whether the canvas would take it.
  bool Accept(PictureSize& size) const {
    size = AcceptedSize(width_, height_);
    Check(std::isfinite(size.width) && size.width > 0, "accepted width not above 0", size.width);
    Check(std::isfinite(size.height) && size.height > 0, "accepted height not above 0",
          size.height);
    CheckSideName(width_, size.width);
    CheckSideName(height_, size.height);
    return CanvasSizeWithinLimits(size.width, size.height);
  }

 private:
  void UpdatePreview() {
    ++depth_;
    Check(depth_ <= kDepthLimit, "the updates nest without end", depth_);
    const PreviewGeometry preview = RunUpdatePreview(*this, mode_, entered_, separator_);
    Check(std::isfinite(entered_.width) && entered_.width > 0, "entered width not above 0",
          entered_.width);
    Check(std::isfinite(entered_.height) && entered_.height > 0, "entered height not above 0",
          entered_.height);
    Check(std::isfinite(preview.width) && preview.width >= 0, "preview width", preview.width);
    Check(std::isfinite(preview.left), "preview left not finite", preview.left);
    const DrawnPreview drawn = DrawnPreviewIn(preview, kClientWidth);
    Check(drawn.width >= 0 && drawn.left >= 0 && drawn.left + drawn.width <= kClientWidth,
          "the drawn preview leaves the dialog", drawn.left);
    --depth_;
    if (depth_ == 0) CheckAtRest();
  }

  // When the outermost update has returned: the width box reads above 0,
  // the entered width is what it reads, and a fixed ratio has written the
  // height that the width gives.
  void CheckAtRest() const {
    const float width = ReadBoxNumber(width_);
    Check(width > 0, "the width box reads not above 0 after an update", width);
    Check(width == entered_.width, "entered width differs from the width box", width);
    const auto derived = DerivedHeightText(mode_, entered_.width, separator_);
    if (mode_ == AspectMode::Off) {
      Check(!derived.has_value(), "\"Vypnuto\" derives a height");
    } else {
      Check(derived.has_value() && *derived == height_,
            "the height box is out of step with the width");
      const float height = ReadBoxNumber(height_);
      Check(std::isfinite(height) && height >= 0, "derived height reads wrong", height);
    }
  }

  // A refused size names a side by its text; read back, the name gives the
  // side that "OK" took from it.
  static void CheckSideName(const std::string& boxText, float side) {
    const std::string name = SideName(boxText);
    Check(!name.empty(), "a side's name is empty");
    Check(AtLeastOne(ReadBoxNumber(name)) == side, "a side's name reads as another number", side);
  }

  std::string separator_;
  std::string width_;
  std::string height_;
  AspectMode mode_ = AspectMode::Off;
  bool heightEnabled_ = true;
  EnteredSize entered_;
  int depth_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeaderSize] = {};
  std::memcpy(header, data, size < kHeaderSize ? size : kHeaderSize);
  float storedWidth = ReadFloatXor(header, 640);
  float storedHeight = ReadFloatXor(header + 4, 480);
  static constexpr std::string_view kSeparators[] = {".", ",", "\xd9\xab", ""};
  const std::string separator(kSeparators[header[8] & 3]);

  // The stored size is always one the canvas took (or the start-up size).
  if (!(std::isfinite(storedWidth) && std::isfinite(storedHeight) && storedWidth > 0 &&
        storedHeight > 0 && CanvasSizeWithinLimits(storedWidth, storedHeight))) {
    storedWidth = 640;
    storedHeight = 480;
  }

  Dialog dialog(separator);
  dialog.Open(storedWidth, storedHeight);
  std::size_t pos = kHeaderSize;
  while (pos < size) {
    const int action = data[pos++] % 5;
    if (action <= 1) {
      const void* end = std::memchr(data + pos, 0, size - pos);
      const std::size_t stop =
          end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data) : size;
      const std::string text(reinterpret_cast<const char*>(data + pos), stop - pos);
      pos = stop + 1;
      if (action == 0) {
        dialog.TypeWidth(text);
      } else {
        dialog.TypeHeight(text);
      }
    } else if (action == 2) {
      const int option = pos < size ? data[pos++] % 4 : 0;
      dialog.Select(static_cast<AspectMode>(option));
    } else if (action == 3) {
      PictureSize accepted{};
      if (dialog.Accept(accepted)) {
        storedWidth = accepted.width;
        storedHeight = accepted.height;
        dialog.Open(storedWidth, storedHeight);
      }
    } else {
      dialog.Open(storedWidth, storedHeight);
    }
  }
  return 0;
}
