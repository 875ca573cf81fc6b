// The program's command line. --help and --version print a text and end the
// program before the application object (and with it any connection to a
// display) exists. The first argument that is not an option names a picture
// to open; every other argument is reported on standard error in one line
// and otherwise ignored.
#pragma once

#include <QString>
#include <QStringList>

namespace kresmar {

struct CommandLine {
  bool help = false;
  bool version = false;
  // The picture to open: the first argument that is not an option (after
  // "--" every argument is none); empty when there is none.
  QString picture;
  // Where it is among the arguments (-1: nowhere), so that its name can be
  // taken as the system gave it: on POSIX systems a name is bytes, which
  // need not be UTF-8 and then do not survive the way through a QString.
  qsizetype pictureIndex = -1;
  // The arguments the program does not know, exactly as given, in order.
  QStringList ignored;
};

// Reads `arguments`, the program's name first (as argv gives it).
CommandLine ParseCommandLine(const QStringList& arguments);

// The arguments of main() as text, for reading them before the application
// object exists.
QStringList ArgumentsOf(int argc, const char* const argv[]);

QString HelpText();
QString VersionText();

// The line for standard error that names the ignored arguments (with its line
// break); empty when there are none. Arguments that are empty or hold blanks,
// quotes or control characters are quoted, so the line stays one line.
QString IgnoredArgumentsLine(const QStringList& ignored);

// Prints the help or the version text to standard output and returns true
// when either was asked for (the program then ends with status 0); returns
// false and prints nothing otherwise. --help wins over --version.
bool PrintRequestedText(const CommandLine& commandLine);

// Prints IgnoredArgumentsLine to standard error when there is anything to say.
void ReportIgnoredArguments(const CommandLine& commandLine);

// The line for standard error (with its line break) when Qt cannot start a
// platform to show the window on: `platform` is the one asked for (by
// QT_QPA_PLATFORM or -platform; empty for Qt's own choice), `display` the
// display of the environment (DISPLAY, else WAYLAND_DISPLAY; empty for none).
QString NoDisplayLine(const QString& platform, const QString& display);

// While it lives (around the making of the application object), a platform
// that Qt cannot start, as without a display, ends the program with
// NoDisplayLine and exit status 1 instead of Qt's fatal message and an
// abort. The platform's warnings meanwhile are held back: dropped then, and
// passed on to the earlier message handler when the platform starts.
class NoDisplayGuard {
 public:
  NoDisplayGuard(int argc, const char* const argv[]);
  ~NoDisplayGuard();
  NoDisplayGuard(const NoDisplayGuard&) = delete;
  NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;
};

}  // namespace kresmar
