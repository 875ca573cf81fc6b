// Helpers for tests that drive real widgets.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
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

}  // namespace kresmar::test
