// The drawing surface: a persistent image and the screen layer.
//
// With the persistent mode on, plotting, clearing and filling act on the
// persistent image and the screen shows it. With the mode off, plotting
// reaches the screen layer only; wherever the canvas is drawn again (it was
// covered and uncovered, the window was restored, a part scrolled into
// view), that part of the screen is drawn again from the persistent image,
// so points drawn with the mode off vanish there. Saving always writes the
// persistent image.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <vector>

#include "canvas/exposed_parts.h"
#include "canvas/picture_file.h"

#include "canvas/pixel_rules.h"

namespace kresmar {

// Result of an operation that can fail, with a reason for the user: the
// picture files' result, so that a save's result passes through as it is.
using CanvasResult = PictureResult;

// A picture made ready for the canvas's layers ahead of showing it
// (Canvas::MakePictureLayers), so that showing it takes no memory: its
// images own their pixels, and it can be moved but not copied.
class PictureLayers {
 public:
  PictureLayers() = default;
  PictureLayers(PictureLayers&&) noexcept = default;
  PictureLayers& operator=(PictureLayers&&) noexcept = default;
  PictureLayers(const PictureLayers&) = delete;
  PictureLayers& operator=(const PictureLayers&) = delete;

  QSize Size() const { return persistent_.size(); }
  // Whether a screen layer was made, for the persistent mode off.
  bool HasScreenLayer() const { return !screen_.isNull(); }

 private:
  friend class Canvas;
  QImage persistent_;
  QImage screen_;
};

using PictureLayersResult = Result<PictureLayers, QString>;

class Canvas : public QWidget {
  Q_OBJECT
 public:
  explicit Canvas(QWidget* parent = nullptr);

  // Largest drawing area the canvas accepts (either side, and in all).
  static constexpr int kMaxSide = kCanvasMaxSide;
  static constexpr qint64 kMaxPixels = kCanvasMaxPixels;

  // Sets the pixel at (x, y) of the drawing area, the pixel that contains
  // the point (coordinates are floored). Points outside the area or not
  // finite change nothing. Colour numbers outside 0..16777215 keep their
  // low 24 bits. A pixel that changes marks its tile; the screen catches up
  // at the next FlushPending().
  void PlotPoint(float x, float y, std::int32_t colour);

  // Side of the square tiles in which changed pixels are kept for repainting.
  static constexpr int kTileSide = 64;

  // Sets the outer size. Keeps what was drawn; new area shows the
  // background colour. The drawing area is the size rounded to whole
  // pixels (halves to even), at least 1; the widget takes that size. When
  // the image for that size cannot be made (not finite, beyond the limits
  // above, or out of memory) nothing changes and the reason, in Czech, is
  // returned.
  CanvasResult SetSize(float width, float height);
  // Whether SetSize would accept the size (the limits, not the memory). A
  // refusal names each side by its name where one is given (the size as the
  // user typed it), otherwise by its number.
  static CanvasResult CheckSize(float width, float height, const QString& widthName = {},
                                const QString& heightName = {});

  // Mode on: fills the persistent image with the background colour and the
  // screen follows. Mode off: draws the screen again from the persistent
  // image, which does not change.
  void Clear();

  bool PersistentMode() const { return persistentMode_; }
  // Switching off changes no pixel; switching on keeps nothing of what was
  // drawn with the mode off (it vanishes at the repaint that follows).
  void SetPersistentMode(bool on);

  std::int32_t BackgroundColor() const { return backgroundColor_; }
  // Stores the colour and fills both layers with it, whatever the mode.
  void SetBackgroundColor(std::int32_t colour);

  // Makes the layers for showing `picture`: the persistent image, and a
  // screen layer when `screenLayer` (the persistent mode will be off). The
  // picture's pixels are taken over where it holds them alone, so pass it
  // with std::move to spare a copy. When the memory is not there, the reason
  // comes back in Czech. A null picture gives empty layers, which no canvas
  // takes. Changes no canvas.
  static PictureLayersResult MakePictureLayers(QImage picture, bool screenLayer);
  // Puts a picture made ready by MakePictureLayers on both layers, as if it
  // had been drawn there, and takes no memory for it. Layers of another size
  // than the drawing area change nothing and are refused with the reason, in
  // Czech. With the mode off and no screen layer made, the screen layer
  // becomes a copy of the picture, or shows the persistent image should the
  // copy not get its memory (as when the mode goes off).
  CanvasResult ShowPicture(PictureLayers&& layers);

  // Writes the persistent image as a 24-bit BMP under exactly this name
  // (no suffix added), replacing an existing file only once the new one is
  // complete: a failed save leaves an existing file as it was. The reason
  // of a failure is for the user.
  CanvasResult SaveAsBmp(const QString& fileName) const;
  // The same as PNG, carrying the recipe text (UTF-8) when it is not empty.
  CanvasResult SaveAsPng(const QString& fileName, const QByteArray& recipe) const;

  // Position in the viewport; the widget moves to the nearest whole pixels.
  float Left() const { return left_; }
  float Top() const { return top_; }
  void SetLeft(float left);
  void SetTop(float top);

  float OuterWidth() const { return outerWidth_; }
  float OuterHeight() const { return outerHeight_; }
  float InnerWidth() const { return static_cast<float>(persistent_.width()); }
  float InnerHeight() const { return static_cast<float>(persistent_.height()); }

  // The persistent image itself. Its pixels change as the canvas draws; take
  // a copy() to keep a snapshot. The last plotted point reaches the image
  // when the canvas is next called, so read it through this call.
  const QImage& PersistentImage() const {
    WriteHeldPoint();
    return persistent_;
  }
  // What the screen layer shows now (including points not yet flushed).
  QImage ScreenImage() const;

  // Repaints the tiles changed by PlotPoint since the last flush, as far as
  // they are visible. The render loop calls it at display rate.
  void FlushPending();
  bool HasPending() const {
    WriteHeldPoint();
    return !dirtyTiles_.empty();
  }
  // The part of the canvas the next FlushPending() repaints.
  QRegion PendingRegion() const;

  // Redraws a part of the screen layer (canvas coordinates) from the
  // persistent image, as the window system does after an exposure. With the
  // mode off, points drawn since the mode went off vanish there.
  void RestoreFromPersistent(const QRect& area);

  // Number of paint events handled so far (for measurements).
  quint64 PaintCount() const { return paintCount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Points the plotting at the layer of the current mode; called after
  // every change of either image, with no point held back.
  void CacheTarget();
  // The layer the screen shows.
  const QImage& Displayed() const;
  // The part of the canvas (canvas coordinates) inside its parent when the
  // canvas's top-left corner sits at `position` in the parent.
  QRect VisibleArea(const QPoint& position) const;
  QRect VisibleArea(const QPoint& position, const QSize& parentSize) const;
  void WatchWindow();
  // Takes new images for both layers (`screen` null while the persistent
  // mode is on) and points the plotting and the tiles at them; refuses, with
  // nothing changed, when one of them could not be made.
  CanvasResult TakeLayers(QImage& persistent, QImage& screen);
  // Forgets every changed tile and sizes the tile grid to the image.
  void ResetTiles();
  // Writes the point PlotPoint held back, if any, and marks its tile when
  // it changed the pixel. Every operation that reads or changes the images
  // or the tiles calls it first, so the point is there for all of them.
  void WriteHeldPoint() const;

  QImage persistent_;
  // The screen layer while the persistent mode is off (a copy of the
  // persistent image made when the mode went off); null while it is on.
  QImage screen_;
  // The plotting target, cached: the layer of the current mode, its pixels
  // and its size (0 x 0 when there is no layer to draw on).
  QImage* target_ = nullptr;
  uchar* targetBits_ = nullptr;
  qsizetype targetStride_ = 0;
  float targetWidth_ = 0;
  float targetHeight_ = 0;
  // The top-level window whose exposures redraw the canvas.
  QPointer<QWindow> watchedWindow_;
  ExposedParts exposedParts_;
  bool persistentMode_ = true;
  std::int32_t backgroundColor_ = 0;
  float left_ = 0;
  float top_ = 0;
  float outerWidth_ = 33;
  float outerHeight_ = 33;
  // Changed tiles: one flag per tile (row by row) and the list of the
  // flagged ones.
  mutable std::vector<std::uint8_t> tileDirty_;
  mutable std::vector<int> dirtyTiles_;
  // The last plotted point, held back: its pixel (in the plotting target),
  // its colour and its tile. Null when there is none.
  mutable QRgb* heldPixel_ = nullptr;
  QRgb heldColour_ = 0;
  int heldTile_ = 0;
  int tileColumns_ = 0;
  quint64 paintCount_ = 0;
};

}  // namespace kresmar
