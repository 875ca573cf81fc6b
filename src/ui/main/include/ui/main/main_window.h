// The main window: the canvas in its viewport on the left, the option panel
// on the right, the menus above. It owns the drawing parameters, the render
// state and the canvas, and runs the render loop inside the START handler.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>

#include "canvas/canvas.h"
#include "engine/drawing_params.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/recipe_tracker.h"
#include "engine/render_pass.h"
#include "platform/system_file.h"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QPushButton;
class QTimer;

namespace kresmar {

class CheckBox;
class ComboBox;
class CounterDialog;
class LineControl;
class OptionButton;
class PictureButton;
class ScrollBar;
class Slider;
class TextBox;
struct PictureToShow;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Builds the window in its design state, then loads it: seeds the random
  // sequence from the clock and applies every default.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Restores every built-in default and refills the lists; ends with
  // Inicializace. Runs at load and for "Reset", also while drawing.
  void ResetDefaults();
  // Applies the picture size to the canvas and derives the centre, the zoom
  // and the size texts from it.
  void Inicializace();
  // Draws point after point until a stop is requested.
  void RenderLoop();

  DrawingParams& Params() { return params_; }
  RenderState& State() { return state_; }
  Random& RandomSequence() { return random_; }
  Canvas* DrawingCanvas() const { return canvas_; }
  // Whether the program is ending (the window was closed or "Konec").
  bool IsEnding() const { return ending_; }
  // Number of passes drawn since the window was made (for measurements).
  quint64 PassCount() const { return passCount_; }
  // The recipe of the picture on the canvas: the settings as they are now
  // and the drawing since the canvas was last emptied. A PNG save writes it.
  Recipe PictureRecipe() const;
  // Opens a PNG picture with its recipe and goes on from where its drawing
  // stopped: stops drawing, takes on its settings through the controls, its
  // pixels and the drawing's state at the save. A file that cannot be
  // opened is named in a message box, and the window stays as it was.
  void OpenPicture(const QString& fileName);
  void OpenPicture(const FileName& fileName);
  // Writes the picture on the canvas to `fileName`, as PNG with its recipe
  // or as BMP, as "Uložit Obrázek" does once a name is chosen. A failure,
  // also for want of memory, comes back with its reason.
  CanvasResult SavePictureAs(const QString& fileName, bool png) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void BuildDrawingArea(QWidget* client);
  void BuildOptionsPanel(QWidget* client);
  void BuildCentreGroup(QWidget* panel);
  void ConnectHandlers();
  void CanvasEmptied();
  // The settings of the recipe as the controls and the parameters hold
  // them now; the drawing's fields are those of a fresh recipe.
  Recipe RecipeSettings() const;
  void Load();
  // Opening pictures (open_picture.cpp).
  void ApplyPicture(PictureToShow& picture);
  void ApplyPendingPicture();
  void AcceptPictureDrops();
  // Takes a drag or drop of files for the window; false for other drags.
  bool PictureDragEvent(QEvent* event);
  void ShowMessage(int icon, const QString& title, const QString& text);
  // The message of a picture that cannot be opened, and why.
  void ShowOpenRefusal(const QString& fileName, const QString& reason);

  // Handlers.
  void SwapEnabled(QPushButton* off, QPushButton* on);
  void StartClicked();
  void StopClicked();
  void EraseClicked();
  void CountersClicked();
  void PictureSizeClicked();
  void CustomColoursClicked();
  void AutoRedrawClicked();
  void AutomaticCentreClicked();
  void ManualCentreClicked();
  void CentreXChanged();
  void CentreYChanged();
  void NudgeCentre(TextBox* box, float& axis, float step);
  void ZoomMoved(Slider* moved, Slider* other, float& zoom, QLabel* label);
  void BackgroundColourClicked();
  void SavePictureClicked();
  void EndProgram();
  void LayoutWindow();
  // Scrolls the option panel so that the control `widget`, when it is in
  // the panel, is in view.
  void ShowInPanel(QWidget* widget);
  void WatchPanelFocus();
  void CanvasBarMoved();
  void PanelBarMoved();

  // Keeps the pass inputs in step with the boxes' texts, read as a render
  // of the same texts reads them (ReadPassInputs).
  void BoxTextChanged();
  // Brings the screen and the status text up to date.
  void RefreshScreen();
  void SetUpRefresh();
  std::string Utf8(const QString& text) const;
  QString ZoomCaption(float zoom) const;

  DrawingParams params_;
  RenderState state_;
  Random random_;
  PassInputs inputs_;
  // The render loop's own tables, kept from pass to pass.
  PassTables passTables_;
  RecipeTracker tracker_;
  std::string decimalSeparator_;
  bool ending_ = false;
  // The render loop ends at its next pass: STOP, or the program ending.
  bool stopped_ = false;
  bool loopRunning_ = false;
  bool statusDirty_ = false;
  QTimer* refreshTimer_ = nullptr;  // runs while the loop runs
  quint64 passCount_ = 0;
  // A picture opened while the loop ran, applied once it has left.
  std::shared_ptr<PictureToShow> pendingPicture_;
  bool openingPicture_ = false;

  // Drawing area.
  QWidget* client_ = nullptr;
  QWidget* picture1_ = nullptr;
  Canvas* canvas_ = nullptr;
  ScrollBar* vscroll1_ = nullptr;
  ScrollBar* hscroll1_ = nullptr;
  ScrollBar* vscroll2_ = nullptr;
  QWidget* frame1_ = nullptr;

  // Option panel.
  QPushButton* command1_ = nullptr;  // START
  QPushButton* command2_ = nullptr;  // STOP
  QPushButton* command3_ = nullptr;  // ERASE
  QPushButton* command4_ = nullptr;  // Čítače
  QPushButton* command5_ = nullptr;  // Velikost
  CheckBox* check1_ = nullptr;       // Vlastní barvy
  CheckBox* check2_ = nullptr;       // Auto redraw
  CheckBox* check3_ = nullptr;       // APE
  QLabel* label1_ = nullptr;         // size
  QLabel* label8_ = nullptr;         // status
  QLabel* label10_ = nullptr;        // zoom X
  QLabel* label12_ = nullptr;        // zoom Y
  OptionButton* option1_ = nullptr;  // Automaticky
  OptionButton* option2_ = nullptr;  // Manuálně
  TextBox* text1_ = nullptr;
  TextBox* text2_ = nullptr;
  PictureButton* image1_ = nullptr;
  PictureButton* image2_ = nullptr;
  PictureButton* image4_ = nullptr;
  PictureButton* image5_ = nullptr;
  ComboBox* combo_[9] = {};  // combo_[1] .. combo_[8]
  Slider* slider1_ = nullptr;
  Slider* slider2_ = nullptr;

  // Menus.
  QAction* menuNew_ = nullptr;
  QAction* menuReset_ = nullptr;
  QAction* menuOpen_ = nullptr;
  QAction* menuSave_ = nullptr;
  QAction* menuKonec_ = nullptr;
  QAction* menuSavePicture_ = nullptr;
  QAction* menuBarvaPozadi_ = nullptr;
  QAction* menuVelikostPicture_ = nullptr;

  QPointer<CounterDialog> form2_;
  // Where the last picture of this run was saved; empty before the first.
  QString lastSaveFolder_;
};

}  // namespace kresmar
