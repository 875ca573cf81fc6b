// Ending the program on SIGTERM, SIGINT and SIGHUP through its normal
// shutdown, as closing the window does.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;
class QWidget;

namespace kresmar {

// Catches SIGTERM, SIGINT and SIGHUP while it lives and runs `shutdown` for
// them in the main thread, from whichever event loop is running: the main
// one, a modal dialog's, or the render loop's dispatch. The signal handler
// only writes a byte into a pipe; a notifier on the pipe's other end runs
// `shutdown` between two events, so a handler under way (a picture being
// written) finishes first. The old handlers come back when it is destroyed.
// One at a time. Where the platform has no such signals it does nothing.
class ShutdownSignals : public QObject {
  Q_OBJECT
 public:
  explicit ShutdownSignals(std::function<void()> shutdown, QObject* parent = nullptr);
  ~ShutdownSignals() override;
  ShutdownSignals(const ShutdownSignals&) = delete;
  ShutdownSignals& operator=(const ShutdownSignals&) = delete;

  // Whether the signals are caught.
  bool Active() const { return notifier_ != nullptr; }

  // The program is ending: from its destruction on, these signals are
  // ignored instead of going back to their old handlers, so that one that
  // comes while the program is torn down cannot end it otherwise.
  void IgnoreOnceDestroyed() { ignoreOnceDestroyed_ = true; }

 private:
  void Received();

  std::function<void()> shutdown_;
  QSocketNotifier* notifier_ = nullptr;
  int readEnd_ = -1;
  bool ignoreOnceDestroyed_ = false;
};

// Closes what is open above `mainWindow`, innermost first, without choosing
// anything in it: menus, message boxes (their answer is neither Yes nor
// OK) and modal dialogs (cancelled). Then closes `mainWindow`, which ends
// the program as its close button does.
void CloseForShutdown(QWidget& mainWindow);

}  // namespace kresmar
