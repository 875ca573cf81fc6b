// The parts of a top-level window that the window system reports as exposed
// (uncovered and to be drawn again), read from its own events.
//
// Qt serves an exposure from its backing store without a paint event and
// gives no dependable part with it (the region of QExposeEvent is
// deprecated), so the parts are read where the window system names them:
// the Expose events of the X11 core protocol. Elsewhere (Windows, Wayland,
// macOS, the offscreen platform) nothing is collected and an exposure
// counts as exposing the whole window.
#pragma once

#include <QtGui/qwindowdefs.h>
#include <QAbstractNativeEventFilter>
#include <QRegion>

namespace kresmar {

class ExposedParts : public QAbstractNativeEventFilter {
 public:
  ExposedParts();

  // The window whose exposures are collected (0: none).
  void Watch(WId window);
  // The parts collected since the last call, in the window's device pixels;
  // empty when the window system named none.
  QRegion Take();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  WId window_ = 0;
  QRegion parts_;
};

}  // namespace kresmar
