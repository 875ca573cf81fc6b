// A shown main window for the window tests, and lookups of its controls by
// name.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ui/controls/controls.h"
#include "ui/main/main_window.h"

namespace kresmar::test {

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<MainWindow>();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  void TearDown() override {
    const bool ended = window_ != nullptr && window_->IsEnding();
    window_.reset();
    if (ended) ClearQuitRequest();
  }

  // A window that ended the program asked the application to quit. Tests
  // run no main loop to take that request, and it would end every event
  // loop started after it at once (the next test's dialogs and message
  // boxes): the application's loop is run once to take it.
  static void ClearQuitRequest() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }

  template <typename T>
  T* Find(const char* name) const {
    T* widget = window_->findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  ComboBox* Combo(int i) const {
    return Find<ComboBox>(QStringLiteral("Combo%1").arg(i).toLatin1().constData());
  }

  std::unique_ptr<MainWindow> window_;
};

}  // namespace kresmar::test
