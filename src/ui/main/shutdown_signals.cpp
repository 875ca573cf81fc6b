#include "ui/main/shutdown_signals.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#endif

namespace kresmar {

#if defined(Q_OS_UNIX)

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// The pipe's write end for the handler; -1 while nothing is installed.
volatile sig_atomic_t writeEnd = -1;
struct sigaction previous[kSignalCount];

extern "C" void OnShutdownSignal(int) {
  // Only async-signal-safe calls: write() keeps errno of the code it
  // interrupted, and a full pipe already holds a wake-up.
  const int savedErrno = errno;
  const int fd = writeEnd;
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

bool MakeNonBlockingCloseOnExec(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  const int fdFlags = ::fcntl(fd, F_GETFD);
  return flags >= 0 && fdFlags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
         ::fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) == 0;
}

}  // namespace

ShutdownSignals::ShutdownSignals(std::function<void()> shutdown, QObject* parent)
    : QObject(parent), shutdown_(std::move(shutdown)) {
  if (writeEnd >= 0) return;  // another one is active
  int ends[2];
  if (::pipe(ends) != 0) return;
  if (!MakeNonBlockingCloseOnExec(ends[0]) || !MakeNonBlockingCloseOnExec(ends[1])) {
    ::close(ends[0]);
    ::close(ends[1]);
    return;
  }
  readEnd_ = ends[0];
  writeEnd = ends[1];
  notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::Received);

  struct sigaction action = {};
  action.sa_handler = OnShutdownSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls (a file being written) go on.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &previous[i]);
}

ShutdownSignals::~ShutdownSignals() {
  if (notifier_ == nullptr) return;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    ::sigaction(kSignals[i], ignoreOnceDestroyed_ ? &ignore : &previous[i], nullptr);
  }
  const int fd = writeEnd;
  writeEnd = -1;
  ::close(fd);
  delete notifier_;
  ::close(readEnd_);
}

void ShutdownSignals::Received() {
  char bytes[64];
  while (::read(readEnd_, bytes, sizeof bytes) > 0) {
  }
  if (shutdown_) shutdown_();
}

#else  // no POSIX signals

ShutdownSignals::ShutdownSignals(std::function<void()> shutdown, QObject* parent)
    : QObject(parent), shutdown_(std::move(shutdown)) {}

ShutdownSignals::~ShutdownSignals() = default;

void ShutdownSignals::Received() {}

#endif

void CloseForShutdown(QWidget& mainWindow) {
  // Each close takes effect at once (the widget is hidden, its loop is told
  // to end); the loops themselves return once this handler has returned.
  // A window that stays up after its close is not tried again.
  QList<QWidget*> tried;
  const auto next = [&tried](QWidget* widget) {
    return widget != nullptr && !tried.contains(widget) ? widget : nullptr;
  };
  while (QWidget* popup = next(QApplication::activePopupWidget())) {
    tried.append(popup);
    popup->close();
  }
  while (QWidget* modal = next(QApplication::activeModalWidget())) {
    if (modal == &mainWindow) break;
    tried.append(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
  mainWindow.close();
}

}  // namespace kresmar
