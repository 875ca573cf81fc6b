// "Velikost Obrázku": the modal dialog that sets the picture size.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "engine/drawing_params.h"
#include "engine/result.h"
#include "ui/dialogs/picture_size_rules.h"

class QLabel;
class QPushButton;

namespace kresmar {

class OptionButton;
class TextBox;

// The preview rectangle: white with a light grey border. It keeps the exact
// (possibly fractional, possibly huge) geometry and draws the part of it
// that lies inside the dialog, with the width rounded.
class PreviewShape : public QWidget {
  Q_OBJECT
 public:
  // `clientWidth`: the width of the client area the preview is cut to.
  PreviewShape(int clientWidth, QWidget* parent);
  PreviewGeometry Geometry() const { return geometry_; }
  void SetGeometry(PreviewGeometry geometry);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int clientWidth_;
  PreviewGeometry geometry_{25, 124};
  DrawnPreview drawn_{124, 25, true, true};
};

// Created for one showing (the caller runs exec() and then destroys it).
// Nothing reaches `params` before "OK"; "Storno", Esc and the close button
// write nothing.
class PictureSizeDialog : public QDialog {
  Q_OBJECT
 public:
  // `sizeCheck` tells whether a size can be used, or why not; the names
  // are the sides as the user typed them, for the reason to quote.
  // `inicializace` applies the stored size in the main window. Runs the
  // load sequence from `params`.
  using SizeCheck = std::function<Result<void, QString>(
      float width, float height, const QString& widthName, const QString& heightName)>;
  PictureSizeDialog(DrawingParams& params, SizeCheck sizeCheck, std::function<void()> inicializace,
                    QWidget* parent = nullptr);

  // The width and height as last read from the boxes (at least 1 after
  // every update).
  float EnteredWidth() const { return entered_.width; }
  float EnteredHeight() const { return entered_.height; }
  // The preview as computed, before it is cut to the dialog.
  PreviewGeometry Preview() const { return shape1_->Geometry(); }

  static constexpr int kClientWidth = 273;
  static constexpr int kClientHeight = 193;

 private:
  void Load();
  void UpdateAspect();
  void UpdatePreview();
  // OK's Click, by the dialog's own name; QDialog::accept is not overridden.
  void Accept();  // NOLINT(bugprone-virtual-near-miss)
  AspectMode Mode() const;
  // The option of an aspect.
  OptionButton* OptionOf(AspectMode mode) const;

  DrawingParams& params_;
  SizeCheck sizeCheck_;
  std::function<void()> inicializace_;
  std::string separator_;

  // The two boxes for the rules of UpdatePreview.
  class Boxes : public SizeBoxes {
   public:
    Boxes(TextBox*& width, TextBox*& height) : width_(width), height_(height) {}
    std::string WidthText() const override;
    std::string HeightText() const override;
    void SetWidthText(const std::string& text) override;
    void SetHeightText(const std::string& text) override;

   private:
    TextBox*& width_;
    TextBox*& height_;
  };

  EnteredSize entered_;

  QLabel* label1_;
  OptionButton* option1_;
  OptionButton* option2_;
  OptionButton* option3_;
  OptionButton* option4_;
  TextBox* text1_;
  TextBox* text2_;
  Boxes boxes_{text1_, text2_};
  QLabel* label4_;
  QLabel* label5_;
  PreviewShape* shape1_;
  QPushButton* command1_;
  QPushButton* command2_;
};

}  // namespace kresmar
