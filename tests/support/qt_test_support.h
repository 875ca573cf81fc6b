// Helpers for tests that drive real widgets.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kresmar::test {

// Runs `action` on the modal widget that appears after `trigger` opens it
// (message boxes, dialogs). The action is scheduled before the trigger, so
// a blocking exec() inside the trigger returns. Gives up after `timeoutMs`.
inline void WhenModalAppears(std::function<void(QWidget*)> action,
                             int timeoutMs = 5000) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr || clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      if (modal != nullptr) action(modal);
    }
  });
  timer->start();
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
inline QRect VisiblePart(const QWidget& widget) {
  return widget.visibleRegion().boundingRect();
}

}  // namespace kresmar::test
