#include "canvas/exposed_parts.h"

#include <QCoreApplication>
#include <QRect>
#include <cstdint>

namespace kresmar {

namespace {

// An Expose event of the X11 core protocol as it comes off the wire.
struct X11Expose {
  std::uint8_t responseType;
  std::uint8_t pad0;
  std::uint16_t sequence;
  std::uint32_t window;
  std::uint16_t x;
  std::uint16_t y;
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t count;  // further Expose events that follow for the window
  std::uint8_t pad1[2];
};
static_assert(sizeof(X11Expose) == 20);

constexpr std::uint8_t kX11ExposeCode = 12;
// The top bit marks an event sent by another client.
constexpr std::uint8_t kX11SentEvent = 0x80;

}  // namespace

ExposedParts::ExposedParts() {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
}

void ExposedParts::Watch(WId window) {
  if (window != window_) parts_ = QRegion();
  window_ = window;
}

QRegion ExposedParts::Take() {
  QRegion parts;
  parts.swap(parts_);
  return parts;
}

bool ExposedParts::nativeEventFilter(const QByteArray& eventType, void* message,
                                     qintptr* /*result*/) {
  if (window_ == 0 || eventType != "xcb_generic_event_t" || message == nullptr) {
    return false;
  }
  const auto* event = static_cast<const X11Expose*>(message);
  if ((event->responseType & ~kX11SentEvent) != kX11ExposeCode ||
      event->window != static_cast<std::uint32_t>(window_)) {
    return false;
  }
  parts_ += QRect(event->x, event->y, event->width, event->height);
  return false;  // Qt handles the event as ever
}

}  // namespace kresmar
