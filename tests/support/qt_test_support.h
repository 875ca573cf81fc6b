// Helpers for tests that drive real widgets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>

namespace kresmar::test {

// Runs `action` once on the first visible modal widget of type T (a
// message box, a dialog; any modal widget for QWidget) that appears after
// the call. The wait is set up before whatever opens the widget, so that a
// blocking exec() in it can be answered and return. A wait that sees no such
// widget within `timeoutMs` ends, and fails the test unless `mustAppear` is
// false. Deleting the returned timer ends the wait early.
template <typename T = QWidget>
QPointer<QTimer> WhenModal(std::function<void(std::type_identity_t<T>*)> action,
                           bool mustAppear = true, int timeoutMs = 10000) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action, mustAppear, timeoutMs] {
    T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if (modal != nullptr && modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    } else if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      if (mustAppear) {
        ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " appeared";
      }
    }
  });
  timer->start();
  return timer;
}

// What the screen shows of `widget` now: the window's pixels as last painted
// (on the offscreen platform, its backing store), cut to the widget's
// visible part, in widget coordinates from that part's top-left corner.
inline QImage ShownPart(const QWidget& widget) {
  const QWidget* window = widget.window();
  const QRect visible = widget.visibleRegion().boundingRect();
  const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
  return shown.copy(visible.translated(widget.mapTo(window, QPoint(0, 0))))
      .convertToFormat(QImage::Format_RGB32);
}

// The widget's visible part in its own coordinates.
inline QRect VisiblePart(const QWidget& widget) { return widget.visibleRegion().boundingRect(); }

}  // namespace kresmar::test
