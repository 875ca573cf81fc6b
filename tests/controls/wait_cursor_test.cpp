// The wait cursor of a long operation: shown while it runs, gone however it
// ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <stdexcept>

#include "ui/controls/controls.h"

namespace kresmar {
namespace {

TEST(WaitCursor, ShowsWhileAliveAndGoesOnEveryWayOut) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  {
    const WaitCursor waiting;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  const auto failing = [] {
    const WaitCursor waiting;
    throw std::runtime_error("write failed");
  };
  EXPECT_THROW(failing(), std::runtime_error);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Nested: the outer one stays until it ends too.
  {
    const WaitCursor outer;
    { const WaitCursor inner; }
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace kresmar
