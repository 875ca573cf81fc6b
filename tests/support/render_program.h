// kresmar-render run as a program by the tests, with no display: its exit
// status and what it wrote, in a temporary folder of the test's own. The
// test's target defines KRESMAR_RENDER_PROGRAM, the program's path.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kresmar::test {

struct Finished {
  int status = -1;
  QString out;
  QString err;
  QByteArray outBytes;
  QByteArray errBytes;
};

// Runs `program` in `folder` with no display at all; a status of -1 when it
// does not end in time or ends by a signal.
inline Finished RunProgram(const QString& program, const QStringList& args, const QString& folder,
                           int timeoutMs = 120000) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(QString::fromLatin1(name));
  }
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(folder);
  process.start(program, args);
  Finished run;
  if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitCode();
  run.outBytes = process.readAllStandardOutput();
  run.out = QString::fromUtf8(run.outBytes);
  run.errBytes = process.readAllStandardError();
  run.err = QString::fromUtf8(run.errBytes);
  return run;
}

inline Finished Render(const QStringList& args, const QString& folder, int timeoutMs = 120000) {
  return RunProgram(QStringLiteral(KRESMAR_RENDER_PROGRAM), args, folder, timeoutMs);
}

// A test that runs kresmar-render in a temporary folder of its own.
class RenderProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  Finished Run(const QStringList& args) const { return Render(args, dir_.path()); }

  QTemporaryDir dir_;
};

}  // namespace kresmar::test
