// The render loop of the main window: START, STOP, one point per pass, and
// the screen catching up at display rate.
#include "ui/main/main_window.h"

#include <array>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "canvas/canvas.h"
#include "engine/render_pass.h"
#include "ui/controls/controls.h"

namespace kresmar {

namespace {

// The screen and the status text catch up at display rate, not per point.
constexpr int kRefreshIntervalMs = 16;

}  // namespace

// ---------------------------------------------------------------------------
// Drawing

void MainWindow::SetUpRefresh() {
  // The display timer fires inside the loop's event dispatch; the pass
  // itself reads no clock.
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setObjectName(QStringLiteral("RefreshTimer"));
  refreshTimer_->setInterval(kRefreshIntervalMs);
  connect(refreshTimer_, &QTimer::timeout, this, &MainWindow::RefreshScreen);
  // Whenever the dispatch is about to wait (a dialog or a message box opened
  // from inside the loop, where the user looks at the figure) the screen
  // catches up first. The loop's own dispatch never waits.
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this] {
            if (loopRunning_) RefreshScreen();
          });
}

// A pressed button that disables itself hands the focus to its
// counterpart, enabled first, so that Qt does not pass it on to the next
// button (ERASE, which would destroy the figure at the next Space).
void MainWindow::SwapEnabled(QPushButton* off, QPushButton* on) {
  on->setEnabled(true);
  if (off->hasFocus()) on->setFocus(Qt::OtherFocusReason);
  off->setEnabled(false);
}

void MainWindow::StartClicked() {
  // A picture opened while drawing waits for the loop to leave; the loop is
  // not to go on with the old drawing meanwhile.
  if (pendingPicture_) return;
  stopped_ = false;
  SwapEnabled(command1_, command2_);
  // STOP and START handled in the same dispatch: the loop that is still
  // running simply goes on, so two loops never run at once.
  if (loopRunning_) return;
  loopRunning_ = true;
  RenderLoop();
  loopRunning_ = false;
  if (ending_) QCoreApplication::exit(0);
  ApplyPendingPicture();
}

void MainWindow::StopClicked() {
  stopped_ = true;
  SwapEnabled(command2_, command1_);
}

void MainWindow::RenderLoop() {
  refreshTimer_->start();
  while (!stopped_ && !ending_) {
    QCoreApplication::processEvents();  // the screen refresh runs in here
    if (ending_) break;

    inputs_.canvasWidth = canvas_->OuterWidth();
    inputs_.canvasHeight = canvas_->OuterHeight();
    const PlottedPoint point = RenderPass(passTables_, params_, state_, inputs_, random_);
    statusDirty_ = true;
    canvas_->PlotPoint(point.x, point.y, point.colour);
    tracker_.PassDrawn(params_, inputs_, canvas_->PersistentMode(),
                       [this] { return RecipeSettings(); });
    ++passCount_;
  }
  refreshTimer_->stop();
  if (!ending_) RefreshScreen();
}

void MainWindow::RefreshScreen() {
  if (statusDirty_) {
    statusDirty_ = false;
    label8_->setText(
        QString::fromStdString(StatusText(state_.PointX, state_.PointY, decimalSeparator_)));
  }
  canvas_->FlushPending();
}

std::string MainWindow::Utf8(const QString& text) const { return text.toStdString(); }

void MainWindow::BoxTextChanged() {
  std::array<std::string, 8> boxes;
  for (int i = 0; i < 8; ++i) boxes[i] = Utf8(combo_[i + 1]->Text());
  inputs_ = ReadPassInputs(boxes, inputs_.customColours, inputs_.canvasWidth, inputs_.canvasHeight);
}

}  // namespace kresmar
