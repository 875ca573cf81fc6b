#include "canvas/canvas.h"

#include <QEvent>
#include <QLocale>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "canvas/pixel_rules.h"
#include "engine/numbers.h"

namespace kresmar {

namespace {

// Copies the pixels of `area` from one RGB32 image to the same place in
// another; the parts outside either image are left out.
void CopyArea(const QImage& from, QImage& to, const QRect& area) {
  const QRect r = area & from.rect() & to.rect();
  if (r.isEmpty()) return;
  const std::size_t bytes = static_cast<std::size_t>(r.width()) * sizeof(QRgb);
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(from.constScanLine(y));
    auto* dst = reinterpret_cast<QRgb*>(to.scanLine(y));
    std::memcpy(dst + r.left(), src + r.left(), bytes);
  }
}

// An image of the new size holding `from` at its top-left, the rest in the
// background colour. Null when it cannot be allocated.
QImage Resized(const QImage& from, int width, int height, QRgb background) {
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(background);
  CopyArea(from, image, from.rect());
  return image;
}

// A region in a window's device pixels in the window's own pixels, grown to
// whole pixels.
QRegion InWidgetPixels(const QRegion& device, qreal ratio) {
  if (!(ratio > 0) || ratio == 1) return device;
  QRegion region;
  for (const QRect& r : device) {
    const int left = static_cast<int>(std::floor(r.left() / ratio));
    const int top = static_cast<int>(std::floor(r.top() / ratio));
    const int right = static_cast<int>(std::ceil((r.right() + 1) / ratio));
    const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) / ratio));
    region += QRect(left, top, right - left, bottom - top);
  }
  return region;
}

// Window positions are kept well inside the range Qt's geometry handles.
int WidgetCoordinate(float value) {
  return std::clamp(ToInt32(value), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

}  // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  // paintEvent covers every pixel it is asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  const int side = static_cast<int>(CanvasAreaSide(outerWidth_));
  persistent_ = QImage(side, side, QImage::Format_RGB32);
  persistent_.fill(CanvasPixel(backgroundColor_));
  resize(persistent_.size());
  CacheTarget();
  ResetTiles();
  // A viewport that grows shows more of the canvas.
  if (parent != nullptr) parent->installEventFilter(this);
}

void Canvas::CacheTarget() {
  target_ = persistentMode_ ? &persistent_ : &screen_;
  // bits() gives this image its own pixels if it still shares them.
  targetBits_ = target_->isNull() ? nullptr : target_->bits();
  if (targetBits_ == nullptr) {
    targetStride_ = 0;
    targetWidth_ = 0;
    targetHeight_ = 0;
    return;
  }
  targetStride_ = target_->bytesPerLine();
  targetWidth_ = static_cast<float>(target_->width());
  targetHeight_ = static_cast<float>(target_->height());
}

const QImage& Canvas::Displayed() const {
  return (!persistentMode_ && !screen_.isNull()) ? screen_ : persistent_;
}

void Canvas::PlotPoint(float x, float y, std::int32_t colour) {
  WriteHeldPoint();
  if (!CanvasPointInside(x, y, targetWidth_, targetHeight_)) return;
  // A copy taken of the image since the last change still shares its
  // pixels; write to pixels of our own instead.
  if (!target_->isDetached()) {
    CacheTarget();
    if (targetBits_ == nullptr) return;
  }
  // Both are at least 0 here, so the conversion floors.
  const int px = static_cast<int>(x);
  const int py = static_cast<int>(y);
  // Whether the point changes its pixel is known only once the pixel has
  // been read, and on a large canvas it is rarely in the cache. The point is
  // held back and its pixel fetched meanwhile, so the render loop goes on
  // dispatching instead of waiting; the next call writes it.
  heldPixel_ = reinterpret_cast<QRgb*>(targetBits_ + py * targetStride_) + px;
  heldColour_ = CanvasPixel(colour);
  heldTile_ = (py / kTileSide) * tileColumns_ + px / kTileSide;
  PrefetchForWriting(heldPixel_);
}

void Canvas::WriteHeldPoint() const {
  if (heldPixel_ == nullptr) return;
  QRgb& pixel = *heldPixel_;
  heldPixel_ = nullptr;
  if (pixel == heldColour_) return;
  pixel = heldColour_;
  if (tileDirty_[heldTile_] == 0) {
    tileDirty_[heldTile_] = 1;
    dirtyTiles_.push_back(heldTile_);
  }
}

void Canvas::ResetTiles() {
  tileColumns_ = (persistent_.width() + kTileSide - 1) / kTileSide;
  const int rows = (persistent_.height() + kTileSide - 1) / kTileSide;
  tileDirty_.assign(static_cast<std::size_t>(tileColumns_) * rows, 0);
  dirtyTiles_.clear();
}

QRegion Canvas::PendingRegion() const {
  WriteHeldPoint();
  // Tiles in the order rows, then columns; neighbours in a row join into one
  // rectangle, so the region holds few rectangles.
  std::vector<int> tiles = dirtyTiles_;
  std::sort(tiles.begin(), tiles.end());
  const QRect visible = VisibleArea(pos());
  std::vector<QRect> runs;
  for (std::size_t i = 0; i < tiles.size();) {
    std::size_t j = i + 1;
    while (j < tiles.size() && tiles[j] == tiles[j - 1] + 1 && tiles[j] % tileColumns_ != 0) {
      ++j;
    }
    const int row = tiles[i] / tileColumns_;
    const int column = tiles[i] % tileColumns_;
    const QRect run(column * kTileSide, row * kTileSide, static_cast<int>(j - i) * kTileSide,
                    kTileSide);
    const QRect shown = run & visible;
    if (!shown.isEmpty()) runs.push_back(shown);
    i = j;
  }
  // Sorted by rows, then columns, of one height per row and never touching
  // in a row: the form a region is made of.
  QRegion region;
  region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

void Canvas::FlushPending() {
  WriteHeldPoint();
  if (dirtyTiles_.empty()) return;
  const QRegion region = PendingRegion();
  for (const int tile : dirtyTiles_) tileDirty_[tile] = 0;
  dirtyTiles_.clear();
  if (!region.isEmpty()) update(region);
}

namespace {

// A size as the program writes numbers, with the user's decimal separator.
QString AsText(double value) {
  return QString::fromStdString(NumberToText(value, 7, QLocale().decimalPoint().toStdString()));
}

Unexpected<QString> ShortOfMemory() {
  return Unexpected(QStringLiteral("Na obrázek této velikosti není dost paměti."));
}

}  // namespace

CanvasResult Canvas::CheckSize(float width, float height, const QString& widthName,
                               const QString& heightName) {
  if (!std::isfinite(width) || !std::isfinite(height)) {
    return Unexpected(QStringLiteral("Velikost obrázku musí být konečné číslo."));
  }
  const double w = CanvasAreaSide(width);
  const double h = CanvasAreaSide(height);
  if (!CanvasSizeWithinLimits(width, height)) {
    return Unexpected(QStringLiteral("Obrázek %1 × %2 bodů je příliš velký (nejvýše %3 "
                                     "bodů na stranu a %4 bodů celkem).")
                          .arg(widthName.isEmpty() ? AsText(w) : widthName,
                               heightName.isEmpty() ? AsText(h) : heightName,
                               QString::number(kMaxSide), QString::number(kMaxPixels)));
  }
  return {};
}

CanvasResult Canvas::SetSize(float width, float height) {
  WriteHeldPoint();
  CanvasResult check = CheckSize(width, height);
  if (!check) return check;
  const int w = static_cast<int>(CanvasAreaSide(width));
  const int h = static_cast<int>(CanvasAreaSide(height));
  if (w != persistent_.width() || h != persistent_.height()) {
    const QRgb background = CanvasPixel(backgroundColor_);
    QImage persistent = Resized(persistent_, w, h, background);
    QImage screen;
    if (!screen_.isNull()) screen = Resized(screen_, w, h, background);
    const CanvasResult taken = TakeLayers(persistent, screen);
    if (!taken) return taken;
    resize(w, h);
    update();  // what was pending shows with the rest
  }
  outerWidth_ = width;
  outerHeight_ = height;
  return {};
}

void Canvas::Clear() {
  WriteHeldPoint();
  if (persistentMode_) {
    persistent_.fill(CanvasPixel(backgroundColor_));
    CacheTarget();
    update();
  } else {
    RestoreFromPersistent(persistent_.rect());
  }
}

void Canvas::SetPersistentMode(bool on) {
  WriteHeldPoint();
  if (on == persistentMode_) return;
  persistentMode_ = on;
  if (on) {
    // Nothing of the screen layer is kept: the screen shows the persistent
    // image again from the next repaint on.
    screen_ = QImage();
    update();
  } else {
    // The screen layer starts as the persistent image, so no pixel changes.
    // Should the copy fail for lack of memory, the screen goes on showing
    // the persistent image and points drawn with the mode off are not shown.
    screen_ = persistent_.copy();
  }
  CacheTarget();
}

void Canvas::SetBackgroundColor(std::int32_t colour) {
  WriteHeldPoint();
  backgroundColor_ = colour;
  const QRgb pixel = CanvasPixel(colour);
  persistent_.fill(pixel);
  if (!screen_.isNull()) screen_.fill(pixel);
  CacheTarget();
  update();
}

PictureLayersResult Canvas::MakePictureLayers(QImage picture, bool screenLayer) {
  if (picture.isNull()) return PictureLayers();
  try {
    PictureLayers layers;
    // The same format gives the same pixels back, shared with `picture`
    // until it is let go here.
    layers.persistent_ = picture.convertToFormat(QImage::Format_RGB32);
    picture = QImage();
    // Pixels shared with the caller's image would be copied at the first
    // point drawn, when nothing could report it.
    if (!layers.persistent_.isDetached()) layers.persistent_ = layers.persistent_.copy();
    if (layers.persistent_.isNull()) return ShortOfMemory();
    if (screenLayer) {
      layers.screen_ = layers.persistent_.copy();
      if (layers.screen_.isNull()) return ShortOfMemory();
    }
    return layers;
  } catch (const std::bad_alloc&) {
    return ShortOfMemory();
  }
}

CanvasResult Canvas::ShowPicture(PictureLayers&& layers) {
  WriteHeldPoint();
  if (layers.persistent_.size() != persistent_.size()) {
    return Unexpected(QStringLiteral("Obrázek má jinou velikost než plocha."));
  }
  PictureLayers taken = std::move(layers);
  QImage screen;
  if (!persistentMode_) {
    screen = taken.HasScreenLayer() ? std::move(taken.screen_) : taken.persistent_.copy();
  }
  // The old images go with `taken`.
  persistent_.swap(taken.persistent_);
  screen_.swap(screen);
  CacheTarget();
  ResetTiles();
  update();
  return {};
}

CanvasResult Canvas::TakeLayers(QImage& persistent, QImage& screen) {
  // A layer that could not be made (null) leaves both as they were.
  if (persistent.isNull() || (!screen_.isNull() && screen.isNull())) return ShortOfMemory();
  persistent_.swap(persistent);
  screen_.swap(screen);
  CacheTarget();
  ResetTiles();
  return {};
}

void Canvas::SetLeft(float left) {
  left_ = left;
  move(WidgetCoordinate(left), y());
}

void Canvas::SetTop(float top) {
  top_ = top;
  move(x(), WidgetCoordinate(top));
}

QImage Canvas::ScreenImage() const {
  WriteHeldPoint();
  return Displayed().copy();
}

void Canvas::RestoreFromPersistent(const QRect& area) {
  WriteHeldPoint();
  const QRect r = area & persistent_.rect();
  if (r.isEmpty()) return;
  if (!persistentMode_) {
    if (screen_.isNull()) {
      screen_ = persistent_.copy();  // a second try after a failed copy
    } else {
      CopyArea(persistent_, screen_, r);
    }
    CacheTarget();
  }
  update(r);
}

QRect Canvas::VisibleArea(const QPoint& position) const {
  const QWidget* parent = parentWidget();
  return VisibleArea(position, parent != nullptr ? parent->size() : size());
}

QRect Canvas::VisibleArea(const QPoint& position, const QSize& parentSize) const {
  return rect() & QRect(QPoint(0, 0), parentSize).translated(-position);
}

void Canvas::WatchWindow() {
  QWindow* handle = window()->windowHandle();
  if (handle == watchedWindow_) return;
  if (watchedWindow_ != nullptr) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = handle;
  exposedParts_.Watch(handle != nullptr ? handle->winId() : 0);
  if (handle != nullptr) handle->installEventFilter(this);
}

void Canvas::paintEvent(QPaintEvent* event) {
  WriteHeldPoint();
  ++paintCount_;
  QPainter painter(this);
  const QImage& image = Displayed();
  for (const QRect& r : event->region()) {
    const QRect inside = r & image.rect();
    if (!inside.isEmpty()) painter.drawImage(inside.topLeft(), image, inside);
  }
  // Only when something outside sized the widget beyond its image.
  const QRegion outside = event->region() - QRegion(image.rect());
  for (const QRect& r : outside) {
    painter.fillRect(r, QColor::fromRgb(CanvasPixel(backgroundColor_)));
  }
}

void Canvas::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (parentWidget() == nullptr) return;
  // The part that has come into view inside the parent.
  const QRegion fresh = QRegion(VisibleArea(event->pos())) - QRegion(VisibleArea(event->oldPos()));
  for (const QRect& r : fresh) RestoreFromPersistent(r);
}

void Canvas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  WatchWindow();
  RestoreFromPersistent(rect());
}

bool Canvas::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    const auto* resized = static_cast<QResizeEvent*>(event);
    if (resized->oldSize().isValid()) {
      const QRegion fresh = QRegion(VisibleArea(pos(), resized->size())) -
                            QRegion(VisibleArea(pos(), resized->oldSize()));
      for (const QRect& r : fresh) RestoreFromPersistent(r);
    }
  }
  if (watched == watchedWindow_ && event->type() == QEvent::Expose) {
    // Qt shows an exposed window again from its backing store, without a
    // paint event, so the canvas redraws the exposed part of itself from
    // the persistent image. Where the window system names no parts, all of
    // the window counts as exposed.
    const QRegion parts = exposedParts_.Take();
    if (isVisible() && watchedWindow_->isExposed()) {
      QRegion exposed = VisibleArea(pos());
      if (!parts.isEmpty()) {
        exposed &= InWidgetPixels(parts, watchedWindow_->devicePixelRatio())
                       .translated(-mapTo(window(), QPoint(0, 0)));
      }
      for (const QRect& r : exposed) RestoreFromPersistent(r);
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kresmar
