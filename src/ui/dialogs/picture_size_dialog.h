// "Velikost Obrázku": the modal dialog that sets the picture size.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "engine/drawing_params.h"

namespace kresmar {

class PictureSizeDialog : public QDialog {
  Q_OBJECT
 public:
  // `sizeProblem` tells why a size cannot be used (empty when it can);
  // `inicializace` applies the stored size in the main window. Runs the
  // load sequence from `params`.
  PictureSizeDialog(DrawingParams& params,
                    std::function<QString(float width, float height)> sizeProblem,
                    std::function<void()> inicializace,
                    QWidget* parent = nullptr);
};

}  // namespace kresmar
