// "Nastavení čítačů": the modeless dialog that sets the per-pass increments
// of the two counters as a step factor times a multiplier.
#pragma once

#include <QDialog>
#include <string>

#include "engine/drawing_params.h"

class QLabel;
class QPushButton;

namespace kresmar {

class ComboBox;
class Slider;

class CounterDialog : public QDialog {
  Q_OBJECT
 public:
  // Runs the load sequence: fills the step lists, sets the sliders and
  // boxes from `params` and writes both increments. The dialog deletes
  // itself when closed.
  explicit CounterDialog(DrawingParams& params, QWidget* parent = nullptr);

  static constexpr int kClientWidth = 312;
  static constexpr int kClientHeight = 185;

 protected:
  // The dialog has no cancel button: Esc does nothing. The close button
  // still closes it.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // What belongs to one counter: its slider, step box, increment label and
  // the fields it writes.
  struct Counter {
    Slider* slider = nullptr;
    ComboBox* step = nullptr;
    QLabel* label = nullptr;
    float* multiplier = nullptr;
    std::string* stepText = nullptr;
    float* increment = nullptr;
  };

  void Load();
  void Recompute(const Counter& counter);
  void StepChosen(const Counter& counter);
  void MultiplierMoved(const Counter& counter);
  void Restore();

  DrawingParams& params_;
  std::string separator_;
  Counter counter1_;
  Counter counter2_;
  QPushButton* command1_ = nullptr;
};

}  // namespace kresmar
