// SIGTERM, SIGINT and SIGHUP end the program through its normal shutdown:
// while idle, while the render loop runs, while a modal window is open from
// the loop, and only after a picture being written is complete. In the
// process, with the window's own shutdown; the program itself is started in
// the end-to-end tests.
#include "ui/main/shutdown_signals.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "canvas/canvas.h"
#include "support/qt_test_support.h"
#include "ui/main/main_window.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace kresmar {
namespace {

#if defined(Q_OS_UNIX)

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

class ShutdownSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }

  void Open() {
    signals_.reset();
    // The last window's shutdown asked the application to quit, and a
    // pending quit ends every modal loop at once: the next one is for a
    // new window. An application loop takes the request away.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    window_ = std::make_unique<MainWindow>();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    signals_ = std::make_unique<ShutdownSignals>([this] { CloseForShutdown(*window_); });
    ASSERT_TRUE(signals_->Active());
  }

  // Presses START and runs `during(dispatch)` in the loop's event dispatch
  // until it returns false; returns when the loop has ended.
  void Draw(std::function<bool(int dispatch)> during) {
    QTimer watcher;
    watcher.setInterval(0);
    int dispatch = 0;
    bool active = true;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (active) active = during(++dispatch);
    });
    watcher.start();
    window_->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
  }

  QAction* Action(const char* name) const {
    return window_->findChild<QAction*>(QLatin1String(name));
  }

  void ExpectEnded() const {
    EXPECT_TRUE(window_->IsEnding());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }

  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<ShutdownSignals> signals_;
};

TEST_F(ShutdownSignalsTest, EachSignalEndsTheRunningLoopAndTheWindow) {
  for (int signal : kSignals) {
    SCOPED_TRACE(signal);
    ASSERT_NO_FATAL_FAILURE(Open());
    quint64 passesAtSignal = 0;
    Draw([&](int dispatch) {
      if (dispatch < 50) return true;
      passesAtSignal = window_->PassCount();
      std::raise(signal);
      return false;
    });
    ExpectEnded();
    // Handled at the next dispatch: the pass in hand was the last.
    EXPECT_LE(window_->PassCount(), passesAtSignal + 1);
  }
}

TEST_F(ShutdownSignalsTest, WhileIdleTheWindowClosesAtTheNextEvent) {
  std::raise(SIGTERM);
  EXPECT_TRUE(window_->isVisible());  // nothing happens inside the handler
  QApplication::processEvents();
  ExpectEnded();
}

// A modal window opened from the running loop is closed without an answer,
// so nothing of what it would change has changed, and the loop ends.
TEST_F(ShutdownSignalsTest, AModalWindowOpenFromTheLoopClosesUnansweredAndTheLoopEnds) {
  QTemporaryDir folder;
  const struct {
    const char* what;
    std::function<void(MainWindow&)> open;
  } cases[] = {
      {"save dialog", [this](MainWindow&) { Action("MenuSavePicture")->trigger(); }},
      {"picture size dialog", [this](MainWindow&) { Action("MenuVelikostPicture")->trigger(); }},
      {"colour dialog", [this](MainWindow&) { Action("MenubarvaPozadi")->trigger(); }},
      {"Auto redraw warning",
       [](MainWindow& window) { window.findChild<QCheckBox*>(QStringLiteral("Check2"))->click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::int32_t background = window_->DrawingCanvas()->BackgroundColor();
    QString seen;
    Draw([&](int dispatch) {
      if (dispatch < 20) return true;
      test::WhenModal([&](QWidget* modal) {
        seen = modal->metaObject()->className();
        std::raise(SIGTERM);
      });
      c.open(*window_);
      return false;
    });
    EXPECT_FALSE(seen.isEmpty());
    ExpectEnded();
    EXPECT_EQ(window_->DrawingCanvas()->BackgroundColor(), background);
    EXPECT_TRUE(window_->DrawingCanvas()->PersistentMode());
    EXPECT_EQ(window_->Params().PictureWidth, 640);
  }
}

// A signal that arrives while a picture is being written is handled once
// the file is complete: the picture is whole and no temporary file is left.
TEST_F(ShutdownSignalsTest, APictureBeingWrittenIsCompletedFirst) {
  window_->Params().PictureWidth = 8192;
  window_->Params().PictureHeight = 8192;
  window_->Inicializace();
  ASSERT_EQ(window_->DrawingCanvas()->InnerWidth(), 8192);
  window_->DrawingCanvas()->PlotPoint(8000, 8000, 0x00FF00);

  QTemporaryDir folder;
  const QString name = folder.filePath(QStringLiteral("large.bmp"));
  // Watches for the file of the save being open (its temporary file may
  // have no name in the folder) and signals as soon as it is.
  namespace fs = std::filesystem;
  const std::string folderPath = fs::canonical(folder.path().toStdString()).string();
  const auto writing = [&folderPath] {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", error)) {
      const std::string target = fs::read_symlink(fd.path(), error).string();
      if (!error && target.rfind(folderPath + "/", 0) == 0) return true;
    }
    return false;
  };
  std::atomic<bool> done{false};
  std::atomic<bool> signalledWhileWriting{false};
  std::thread watcher([&] {
    while (!done) {
      if (writing()) {
        ::kill(::getpid(), SIGTERM);
        signalledWhileWriting = writing();
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  test::WhenModal([&](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
  });
  Action("MenuSavePicture")->trigger();
  done = true;
  watcher.join();
  if (!signalledWhileWriting) GTEST_SKIP() << "the save was over before the signal";

  EXPECT_TRUE(window_->isVisible());  // the save handler ran to its end first
  QApplication::processEvents();
  ExpectEnded();
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("large.bmp")});
  QImageReader::setAllocationLimit(1024);  // megabytes; the picture has 256
  QImage saved(name, "BMP");
  ASSERT_EQ(saved.size(), QSize(8192, 8192));
  EXPECT_EQ(saved.pixel(8000, 8000), qRgb(0, 255, 0));
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            window_->DrawingCanvas()->PersistentImage());
}

TEST(ShutdownSignals, TheOldHandlersComeBackAndOnlyOneIsActive) {
  struct sigaction before = {};
  ASSERT_EQ(::sigaction(SIGHUP, nullptr, &before), 0);
  {
    int calls = 0;
    ShutdownSignals first([&] { ++calls; });
    ShutdownSignals second([] {});
    EXPECT_TRUE(first.Active());
    EXPECT_FALSE(second.Active());
    std::raise(SIGHUP);
    std::raise(SIGINT);
    QApplication::processEvents();
    EXPECT_GE(calls, 1);
  }
  struct sigaction after = {};
  ASSERT_EQ(::sigaction(SIGHUP, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// At the program's end the signals are left ignored, so that one that comes
// while it is torn down changes nothing; the test puts the old ones back.
TEST(ShutdownSignals, OnceTheProgramEndsTheSignalsAreIgnored) {
  const int kinds[] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction before[3] = {};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(::sigaction(kinds[i], nullptr, &before[i]), 0);
  {
    ShutdownSignals caught([] {});
    ASSERT_TRUE(caught.Active());
    caught.IgnoreOnceDestroyed();
  }
  for (int i = 0; i < 3; ++i) {
    struct sigaction now = {};
    ASSERT_EQ(::sigaction(kinds[i], nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN) << kinds[i];
    std::raise(kinds[i]);  // ends nothing
    ::sigaction(kinds[i], &before[i], nullptr);
  }
}

#endif  // Q_OS_UNIX

}  // namespace
}  // namespace kresmar
