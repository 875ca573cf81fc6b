#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QTranslator>

#include <optional>

#include "platform/system_file.h"
#include "ui/main/command_line.h"
#include "ui/main/main_window.h"
#include "ui/main/qt_texts.h"
#include "ui/main/shutdown_signals.h"

int main(int argc, char* argv[]) {
  // --help and --version are answered before the application object exists,
  // so they need no display.
  if (kresmar::PrintRequestedText(kresmar::ParseCommandLine(kresmar::ArgumentsOf(argc, argv)))) {
    return 0;
  }

  // A save beyond a limit on the file's size says so in a message box.
  kresmar::FailWritesPastTheFileSizeLimit();
  // Without a display Qt would abort with advice that does not fit.
  std::optional<kresmar::NoDisplayGuard> noDisplay(std::in_place, argc, argv);
  QApplication app(argc, argv);
  noDisplay.reset();
  // Qt has taken its own options (-platform, -style, ...) out of the
  // arguments by now; whatever is left but the picture is not for this
  // program.
  const kresmar::CommandLine commandLine = kresmar::ParseCommandLine(QCoreApplication::arguments());
  kresmar::ReportIgnoredArguments(commandLine);
  // argv holds what the arguments list holds, in the same places.
#if defined(Q_OS_WIN)
  const kresmar::FileName picture = kresmar::FileName::FromText(commandLine.picture);
#else
  const kresmar::FileName picture =
      commandLine.pictureIndex > 0 && commandLine.pictureIndex < argc
          ? kresmar::FileName::FromSystem(QByteArray(argv[commandLine.pictureIndex]))
          : kresmar::FileName::FromText(commandLine.picture);
#endif

  QApplication::setApplicationName(QStringLiteral("Kresmar"));
  QApplication::setDesktopFileName(QStringLiteral("io.github.kresmar.Kresmar"));

  // Qt's own buttons and dialogs speak Czech as the program does.
  QTranslator qtTranslator;
  kresmar::InstallCzechQtTexts(qtTranslator);

  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/kresmar-%1.png").arg(size), QSize(size, size));
  }
  QApplication::setWindowIcon(icon);

  // The window is laid out in pixels for a small interface font.
  QFont font = QApplication::font();
  font.setPixelSize(11);
  QApplication::setFont(font);

  kresmar::MainWindow window;
  // SIGTERM, SIGINT and SIGHUP close the window as its close button does.
  kresmar::ShutdownSignals shutdownSignals([&window] { kresmar::CloseForShutdown(window); });
  window.show();
  if (!commandLine.picture.isEmpty()) {
    // Opened from the event loop, with the window on the screen, so that a
    // message about the file shows over it.
    QMetaObject::invokeMethod(
        &window, [&window, &picture] { window.OpenPicture(picture); }, Qt::QueuedConnection);
  }
  const int status = app.exec();
  // However many signals come now, the program ends with this status.
  shutdownSignals.IgnoreOnceDestroyed();
  return status;
}
