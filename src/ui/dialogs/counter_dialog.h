// "Nastavení čítačů": the modeless dialog that sets the per-pass increments
// of the two counters as a step factor times a multiplier.
#pragma once

#include <QDialog>

#include "engine/drawing_params.h"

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
};

}  // namespace kresmar
