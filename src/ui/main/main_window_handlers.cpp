// The handlers of the main window: defaults, canvas commands, centre, zoom
// and colour mode, dialogs, layout, keyboard and shutdown.
#include "ui/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <cstdlib>
#include <new>
#include <optional>

#include "canvas/canvas.h"
#include "engine/formulas.h"
#include "engine/numbers.h"
#include "ui/controls/controls.h"
#include "ui/dialogs/counter_dialog.h"
#include "ui/dialogs/picture_size_dialog.h"
#include "ui/main/layout.h"
#include "ui/main/save_folder.h"
#include "widget_geometry.h"

namespace kresmar {

// ---------------------------------------------------------------------------
// Defaults

void MainWindow::ResetDefaults() {
  // The parameters come first, then the controls, and Inicializace last, because that takes the
  // canvas size from the parameters and the zoom from the sliders. This runs at the start and
  // again for the Reset item, so it may not assume fresh controls.
  ApplyDefaultParams(params_);

  check2_->SetValue(1);
  // The mode is set on the canvas directly as well, so it does not depend on the check box
  // reporting a change when it was ticked already.
  canvas_->SetPersistentMode(true);
  option1_->Select();
  check1_->SetValue(0);
  check3_->SetValue(0);

  // The lists are emptied before they are filled again below; otherwise a second reset would leave
  // the entries in them twice.
  for (int i = 1; i <= 8; ++i) combo_[i]->ClearList();

  // A string_view need not end in a zero byte, so its length is passed along. The texts are UTF-8
  // and contain Czech letters.
  auto text = [](std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  };
  combo_[1]->SetText(text(DefaultXText()));
  combo_[2]->SetText(text(DefaultYText()));
  combo_[3]->SetText(text(DefaultSchemeText()));
  for (int i : {4, 5, 6}) combo_[i]->SetText(text(kDefaultChannelText));
  combo_[7]->SetText(text(kDefaultDeviationText));
  combo_[8]->SetText(text(kDefaultDeviationText));

  // These values have to be in place before Inicializace, which copies them into the zoom
  // parameters.
  slider1_->SetValue(100);
  slider2_->SetValue(100);

  for (std::string_view entry : ListTexts(Catalogue::XFormula)) {
    combo_[1]->AddItem(text(entry));
  }
  for (std::string_view entry : ListTexts(Catalogue::YFormula)) {
    combo_[2]->AddItem(text(entry));
  }
  for (std::string_view entry : ListTexts(Catalogue::ColourScheme)) {
    combo_[3]->AddItem(text(entry));
  }
  for (int i : {4, 5, 6}) {
    for (std::string_view entry : ListTexts(Catalogue::Channel)) {
      combo_[i]->AddItem(text(entry));
    }
  }
  for (const std::string& entry : DeviationListTexts()) {
    combo_[7]->AddItem(text(entry));
    combo_[8]->AddItem(text(entry));
  }

  Inicializace();
}

// Brings the canvas, the tracker, the centre, the zoom and the texts in line with the picture size
// in params_. It is called at a reset and by the size dialog once a size is to be applied. A
// centre entered by hand is replaced by the middle of the canvas.
void MainWindow::Inicializace() {
  const CanvasResult sized = canvas_->SetSize(params_.PictureWidth, params_.PictureHeight);
  // The tracker gets the size the canvas reports, not the one asked for, so this is right whether
  // or not the resize succeeded.
  tracker_.CanvasResized(canvas_->OuterWidth(), canvas_->OuterHeight());
  if (!sized) {
    // The canvas keeps its size and its figure; the stored size follows it.
    params_.PictureWidth = canvas_->OuterWidth();
    params_.PictureHeight = canvas_->OuterHeight();
    QMessageBox::warning(this, QStringLiteral("Kresmar"), sized.error());
  }
  // The centre is a whole pixel: a width of 641 gives 320.5 and so 320. This stands after the
  // failure branch because that branch may have put the old size back into the parameters.
  params_.CenterX = static_cast<float>(IntPart(params_.PictureWidth / 2.0));
  params_.CenterY = static_cast<float>(IntPart(params_.PictureHeight / 2.0));
  // A second copy of the middle is kept because typing or nudging overwrites CenterX and CenterY.
  // AutomaticCentreClicked restores them from here.
  params_.AutoCenterX = params_.CenterX;
  params_.AutoCenterY = params_.CenterY;
  params_.ZoomX = static_cast<float>(slider1_->Value());
  params_.ZoomY = static_cast<float>(slider2_->Value());
  text1_->SetText(QString::fromStdString(SingleToText(params_.CenterX, decimalSeparator_)));
  text2_->SetText(QString::fromStdString(SingleToText(params_.CenterY, decimalSeparator_)));
  label1_->setText(
      QStringLiteral("Velikost : %1 x %2")
          .arg(QString::fromStdString(SingleToText(params_.PictureWidth, decimalSeparator_)),
               QString::fromStdString(SingleToText(params_.PictureHeight, decimalSeparator_))));
}

// ---------------------------------------------------------------------------
// Canvas commands

void MainWindow::EraseClicked() {
  // The canvas is cleared once in each of its two modes, and the second switch returns it to the
  // mode it had. With Auto redraw on, the order is clear, off, clear, on. An early return in
  // between would leave the mode reversed.
  canvas_->Clear();
  canvas_->SetPersistentMode(!canvas_->PersistentMode());
  canvas_->Clear();
  canvas_->SetPersistentMode(!canvas_->PersistentMode());
  CanvasEmptied();
}

void MainWindow::AutoRedrawClicked() {
  // Turning the function on needs no question. While a picture is being opened the check box is
  // followed in both directions without asking, so no message interrupts the opening.
  if (check2_->Value() == 1 || openingPicture_) {
    canvas_->SetPersistentMode(check2_->Value() == 1);
    return;
  }
  const QString text = QStringLiteral(
      "Pokud vypnete funkci Auto redraw NESMÍ být vykreslovací plocha "
      "ničím překryta, jinak bude obsah okna přemazán.\r\n"
      "Obrázek redrovaný s vyplou funkcí Auto redraw NELZE uložit!\r\n"
      "Opravdu si přejete funkci Auto redraw vypnout?");
  // No is the default button, so Return or Escape keeps Auto redraw on.
  const auto answer = QMessageBox::warning(this, QStringLiteral("Varování"), text,
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (answer == QMessageBox::Yes) {
    canvas_->SetPersistentMode(false);
  } else {
    // The canvas mode has not been touched at this point, so only the tick has to come back. If
    // that raises Click again, the value is 1 and the first branch takes it without a second
    // question.
    check2_->SetValue(1);
  }
}

void MainWindow::BackgroundColourClicked() {
  const QColor colour = QColorDialog::getColor(Qt::white, this);
  // A cancelled colour dialog returns an invalid colour; the canvas and the figure then stay as
  // they are.
  if (!colour.isValid()) return;
  // The colour goes in as one number with red in the lowest byte, then green, then blue. Red 255,
  // green 128, blue 0 gives 255 + 32768 = 33023. QColor::rgb() has red and blue the other way
  // round and cannot be used in its place.
  canvas_->SetBackgroundColor(colour.red() + 256 * colour.green() + 65536 * colour.blue());
  CanvasEmptied();
}

void MainWindow::SavePictureClicked() {
  // Drawing is stopped before the dialog opens, so the figure does not go on changing while a name
  // is chosen. It stays stopped if the dialog is then cancelled.
  StopClicked();
  // The dialog opens in a folder that exists, so that no folder name is
  // proposed as a file name.
  const auto folder = [](const QString& path) {
    return Folder{path, !path.isEmpty() && QFileInfo(path).isDir()};
  };
  // The candidates are the Fractals folder beside the program, the folder of the last successful
  // save and the user's picture folder, each with a note whether it exists. The home folder is
  // passed as the last resort.
  const QString startIn = QDir::toNativeSeparators(
      SaveDialogFolder(folder(QCoreApplication::applicationDirPath() + QStringLiteral("/Fractals")),
                       folder(lastSaveFolder_),
                       folder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)),
                       QDir::homePath()));
  // A name typed with the ending .png or .bmp (in any case) decides the
  // format, otherwise the chosen filter does; the name stays as typed. With
  // the patterns hidden, Qt's own dialog reports the chosen filter without
  // its pattern, a native one with it.
  const QString png = QStringLiteral("Obrázek PNG");
  QString chosenFilter;
  const QString fileName = QFileDialog::getSaveFileName(
      this, QStringLiteral("Uložit obrázek"), startIn,
      QStringLiteral("Rastrový obrázek BMP (*.bmp);;%1 (*.png)").arg(png), &chosenFilter,
      QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
  if (fileName.isEmpty()) return;
  // Only the beginning is compared, which fits both forms of the filter text. With the PNG filter
  // chosen, the name "a" is saved as PNG under just that name, while "a.BMP" is saved as BMP.
  bool asPng = chosenFilter.startsWith(png);
  if (fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) asPng = true;
  if (fileName.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive)) asPng = false;
  CanvasResult saved;
  {
    // The inner block ends the wait cursor before a message box can open, so the user does not
    // answer it with a busy pointer.
    const WaitCursor waiting;  // a large picture takes a while to write
    saved = SavePictureAs(fileName, asPng);
  }
  if (saved) {
    // A failed save leaves the remembered folder alone, so the next dialog is not led to a place
    // that could not be written.
    lastSaveFolder_ = QFileInfo(fileName).absolutePath();
  } else {
    QMessageBox::critical(this, QStringLiteral("Chyba"),
                          QStringLiteral("Obrázek se nepodařilo uložit.\n%1\n%2")
                              .arg(QDir::toNativeSeparators(fileName), saved.error()));
  }
}

// The PNG form takes the recipe along as text, so the settings behind the figure travel with the
// picture. The BMP form holds the picture alone.
CanvasResult MainWindow::SavePictureAs(const QString& fileName, bool png) const {
  // Short of memory anywhere here (the recipe's text, the picture's
  // encoding), the save fails as any other: what was allocated for it is
  // given back, and the figure and the old file stay as they were.
  try {
    return png ? canvas_->SaveAsPng(fileName,
                                    QByteArray::fromStdString(WriteRecipe(PictureRecipe())))
               : canvas_->SaveAsBmp(fileName);
  } catch (const std::bad_alloc&) {
    return Unexpected(QStringLiteral("Na uložení obrázku není dost paměti."));
  }
}

// The recipe is made in two steps: the present settings of the window first, then what the tracker
// has followed since the canvas was last emptied or resized. The tracker works on the recipe
// already filled in, so the order matters.
Recipe MainWindow::PictureRecipe() const {
  Recipe recipe = RecipeSettings();
  tracker_.Fill(recipe, params_, state_, random_);
  return recipe;
}

Recipe MainWindow::RecipeSettings() const {
  Recipe recipe;
  // The recipe counts the boxes from 0 and the window counts them from 1, so boxes[6] is the text
  // of combo_[7], the X deviation.
  for (int i = 0; i < 8; ++i) recipe.boxes[i] = Utf8(combo_[i + 1]->Text());
  recipe.customColours = check1_->Value() == 1;
  recipe.manualCentre = option2_->Value();
  TakeParams(recipe, params_);
  recipe.background = canvas_->BackgroundColor();
  recipe.autoRedraw = check2_->Value() == 1;
  return recipe;
}

// ---------------------------------------------------------------------------
// Centre, zoom and colour mode

void MainWindow::AutomaticCentreClicked() {
  // Nothing is done unless this option is the selected one. The text boxes keep what they show:
  // with 100 typed and an automatic centre of 320, CenterX becomes 320, and going back to manual
  // reads the 100 again.
  if (!option1_->Value()) return;
  params_.CenterX = params_.AutoCenterX;
  params_.CenterY = params_.AutoCenterY;
  text1_->setEnabled(false);
  text2_->setEnabled(false);
}

void MainWindow::ManualCentreClicked() {
  if (!option2_->Value()) return;
  text1_->setEnabled(true);
  text2_->setEnabled(true);
  // Back in manual mode the texts decide again, since AutomaticCentreClicked changed the
  // parameters without touching the boxes.
  params_.CenterY = ToSingle(TextToNumber(Utf8(text2_->Text())));
  params_.CenterX = ToSingle(TextToNumber(Utf8(text1_->Text())));
}

// This also runs when the program sets the text, as Inicializace and NudgeCentre do. In those
// cases it reads back the number that was just written.
void MainWindow::CentreXChanged() {
  params_.CenterX = ToSingle(TextToNumber(Utf8(text1_->Text())));
}

void MainWindow::CentreYChanged() {
  params_.CenterY = ToSingle(TextToNumber(Utf8(text2_->Text())));
}

// The axis is a reference into params_, so the new centre counts at once, and the text follows it.
// In automatic mode the click does nothing. A step of 1 takes 320 to 321 in both places.
void MainWindow::NudgeCentre(TextBox* box, float& axis, float step) {
  if (!option2_->Value()) return;
  axis = ToSingle(static_cast<double>(axis) + step);
  box->SetText(QString::fromStdString(SingleToText(axis, decimalSeparator_)));
}

QString MainWindow::ZoomCaption(float zoom) const {
  return QStringLiteral("Zvětšení %1x")
      .arg(QString::fromStdString(SingleToText(zoom, decimalSeparator_)));
}

// The zoom and caption set here belong to the moved slider alone. The other slider's are set when
// its own signal brings it here with the roles swapped.
void MainWindow::ZoomMoved(Slider* moved, Slider* other, float& zoom, QLabel* label) {
  zoom = static_cast<float>(moved->Value());
  label->setText(ZoomCaption(zoom));
  // With the APE box ticked the other slider is given the same value. If it reports that move, it
  // hands the same number back, so the two settle on one value.
  if (check3_->Value() == 1) other->SetValue(moved->Value());
}

void MainWindow::CustomColoursClicked() {
  // Either the scheme box or the three channel boxes can be used, not both. The flag in inputs_ is
  // set together with them, so what the drawing reads agrees with what the user can edit.
  const bool custom = check1_->Value() == 1;
  inputs_.customColours = custom;
  combo_[3]->setEnabled(!custom);
  for (int i : {4, 5, 6}) combo_[i]->setEnabled(custom);
}

// ---------------------------------------------------------------------------
// Dialogs

void MainWindow::CountersClicked() {
  // At most one counter dialog exists at a time. It does not block the window, so the button can
  // be pressed while it is open; the dialog already there is then brought to the front instead of
  // a second one being made.
  if (form2_ == nullptr) {
    form2_ = new CounterDialog(params_, this);
    // A closed dialog is gone for the program at once, even where its
    // deletion waits for the render loop to return.
    connect(form2_, &QDialog::finished, this, [this] { form2_ = nullptr; });
  }
  form2_->show();
  form2_->raise();
  form2_->activateWindow();
}

void MainWindow::PictureSizeClicked() {
  // The dialog is given two callbacks: one checks a size without touching the canvas, the other
  // applies the size in params_. Because exec() does not return until the dialog closes, the
  // dialog can live on the stack and capture this.
  PictureSizeDialog dialog(
      params_,
      [](float width, float height, const QString& widthName, const QString& heightName) {
        return Canvas::CheckSize(width, height, widthName, heightName);
      },
      [this] { Inicializace(); }, this);
  dialog.exec();
}

// ---------------------------------------------------------------------------
// Layout

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The event is not swallowed here; it goes on to the rest of the filter, so the client area
  // still handles its own resize.
  if (watched == client_ && event->type() == QEvent::Resize) LayoutWindow();
  if (event->type() == QEvent::FocusIn) {
    // A control reached from the keyboard (or given the focus by the
    // program) comes into view; one clicked is already where the user looks.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason) {
      if (auto* widget = qobject_cast<QWidget*>(watched)) ShowInPanel(widget);
    }
  }
  // Returning true ends the event here, so a picture dragged over a watched control is not also
  // offered to that control. The client area itself is left out of this check.
  if (watched != client_ && PictureDragEvent(event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::WatchPanelFocus() {
  for (QWidget* widget : frame1_->findChildren<QWidget*>()) {
    // findChildren goes down through the levels, so the controls inside the centre frame are found
    // as well. Labels and lines that cannot take the focus are passed over, as no FocusIn will
    // come from them.
    if (widget->focusPolicy() != Qt::NoFocus) widget->installEventFilter(this);
  }
}

void MainWindow::ShowInPanel(QWidget* widget) {
  // A disabled panel bar means that there is nothing to scroll, and a widget outside the panel
  // cannot be mapped into its coordinates.
  if (!frame1_->isAncestorOf(widget) || !vscroll2_->isEnabled()) return;
  // A combo box's text field stands for the whole box.
  while (qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr) {
    widget = widget->parentWidget();
  }
  const QRect place(widget->mapTo(frame1_, QPoint(0, 0)), widget->size());
  // QRect::bottom() is the last pixel inside, hence the strict comparison. In a client area 300
  // high, a control from 504 to 524 needs a panel top of -225 or less: at -224 its last pixel
  // would fall on 300, just outside.
  const auto shows = [&](int value) {
    const int top = PanelTopForBar(value);
    return top + place.top() >= 0 && top + place.bottom() < client_->height();
  };
  const int now = vscroll2_->Value();
  if (shows(now)) return;
  // The bar's nearest value that shows the whole control, if any does.
  std::optional<int> best;
  // The range is tried value by value, so PanelTopForBar stays the one place that knows how the
  // bar relates to the panel. Of two values equally near, the smaller is kept, since a later one
  // has to be strictly nearer.
  for (int value = vscroll2_->Min(); value <= vscroll2_->Max(); ++value) {
    if (shows(value) && (!best || std::abs(value - now) < std::abs(*best - now))) best = value;
  }
  // If no value shows the whole control, for example in a very low window, the panel stays where
  // it is.
  if (best) vscroll2_->SetValue(*best);
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Minimizing and restoring change the window's size for the layout too,
  // although the client area keeps its size meanwhile.
  if (event->type() == QEvent::WindowStateChange) LayoutWindow();
}

void MainWindow::LayoutWindow() {
  // A minimized window has no client area.
  const bool minimized = isMinimized();
  // The client widget still reports its old size while the window is minimized, so zero is put in
  // its place.
  const float innerWidth = minimized ? 0.0f : static_cast<float>(client_->width());
  const float innerHeight = minimized ? 0.0f : static_cast<float>(client_->height());

  WindowGeometry current;
  current.viewport = ToBox(picture1_->geometry());
  current.vscroll1 = ToBox(vscroll1_->geometry());
  current.hscroll1 = ToBox(hscroll1_->geometry());
  current.panel = ToBox(frame1_->geometry());
  current.vscroll2 = ToBox(vscroll2_->geometry());
  // The present rectangles go in with the new client size, and the results are applied at once.
  // The scrolling step below reads the widgets' sizes, so it must come after these calls.
  const WindowGeometry laid = LayoutElements(innerWidth, innerHeight, current);
  picture1_->setGeometry(ToRect(laid.viewport));
  vscroll1_->setGeometry(ToRect(laid.vscroll1));
  hscroll1_->setGeometry(ToRect(laid.hscroll1));
  frame1_->setGeometry(ToRect(laid.panel));
  vscroll2_->setGeometry(ToRect(laid.vscroll2));

  ScrollLayoutInput input;
  input.canvasLeft = canvas_->Left();
  input.canvasTop = canvas_->Top();
  input.canvasInnerWidth = canvas_->InnerWidth();
  input.canvasInnerHeight = canvas_->InnerHeight();
  input.viewportInnerWidth = static_cast<float>(picture1_->width());
  input.viewportInnerHeight = static_cast<float>(picture1_->height());
  input.panelHeight = static_cast<float>(frame1_->height());
  input.vscroll2Height = static_cast<float>(vscroll2_->height());
  const ScrollLayout scroll = LayoutScrolling(input);

  // The canvas is moved only if its place really changes, which saves a needless move at each
  // resize.
  if (canvas_->Top() != scroll.canvasTop) canvas_->SetTop(scroll.canvasTop);
  if (canvas_->Left() != scroll.canvasLeft) canvas_->SetLeft(scroll.canvasLeft);
  hscroll1_->SetMax(scroll.hscroll1Max);
  vscroll1_->SetMax(scroll.vscroll1Max);
  vscroll1_->setEnabled(scroll.vscroll1Enabled);
  hscroll1_->setEnabled(scroll.hscroll1Enabled);
  // ShowInPanel relies on this state: while the bar is disabled it does not try to scroll.
  vscroll2_->setEnabled(scroll.vscroll2Enabled);
  vscroll2_->SetMax(scroll.vscroll2Max);
}

void MainWindow::CanvasBarMoved() {
  // Both canvas bars lead here, and whatever is not the horizontal one counts as the vertical one.
  // A direct call has no sender and would set the top only.
  if (sender() == hscroll1_) {
    canvas_->SetLeft(CanvasOffsetForBar(hscroll1_->Value()));
  } else {
    canvas_->SetTop(CanvasOffsetForBar(vscroll1_->Value()));
  }
}

void MainWindow::PanelBarMoved() {
  // Only the top changes; the horizontal place belongs to LayoutWindow.
  frame1_->move(frame1_->x(), PanelTopForBar(vscroll2_->Value()));
}

// ---------------------------------------------------------------------------
// Keyboard and shutdown

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Keys arrive here when the focused control has not used them itself. Enter on the number pad
  // carries the keypad modifier, so that one is masked out; Ctrl+Return and the like go on to the
  // base class. Return and Escape are accepted even if their button is disabled, so they do
  // nothing else instead.
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // START is the window's default button, wherever the focus is.
    if (command1_->isEnabled()) command1_->click();
    event->accept();
    return;
  }
  if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (command2_->isEnabled()) command2_->click();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::EndProgram() {
  // This can be reached from the menu and from closing the window, so a second call has to do
  // nothing.
  if (ending_) return;
  ending_ = true;
  // The flag is set before the event loop is told to end, so that drawing still in progress can
  // see it and stop. exit() only asks the loop to return; the code now running finishes first, and
  // the window still exists meanwhile.
  stopped_ = true;
  if (form2_ != nullptr) form2_->hide();
  hide();
  QCoreApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing the window takes the same way out as the Konec item, so the drawing is stopped and the
  // counter dialog hidden in both cases.
  event->accept();
  EndProgram();
}

}  // namespace kresmar
