// Controls with the notification rules the program's handlers rely on:
//
// - a value or text set from code notifies exactly as a change by the user,
//   and only when it really changes;
// - a check box's and an option button's Click follows its state;
// - a disabled text box still notifies a text written by the program;
// - a scroll bar keeps its minimum when its maximum lies below it and holds
//   its value between the two;
// - menu shortcuts win over the text editing keys of the boxes.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QString>
#include <QWidget>

namespace kresmar {

// A text box. Change: the text changed, by the user or by the program,
// enabled or not.
class TextBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit TextBox(QWidget* parent = nullptr);
  QString Text() const { return text(); }
  void SetText(const QString& text);  // notifies only on a real change
 signals:
  void Change();
 protected:
  bool event(QEvent* event) override;
};

// An editable drop-down combo box whose list never grows by itself.
// Change: the text changed (typed, chosen or set). Click: the user chose a
// list entry (mouse, arrow keys, wheel). Appending entries never changes the
// text.
class ComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ComboBox(QWidget* parent = nullptr);
  QString Text() const { return currentText(); }
  void SetText(const QString& text);  // notifies only on a real change
  void AddItem(const QString& text);  // keeps the current text
  void ClearList();                   // keeps the current text
 signals:
  void Change();
  void Click();
};

// A check box. Click: its state changed, by the user or by the program.
class CheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit CheckBox(const QString& caption, QWidget* parent = nullptr);
  int Value() const { return isChecked() ? 1 : 0; }
  void SetValue(int value);  // 0 unchecked, 1 checked
 signals:
  void Click();
};

// An option button of an exclusive group (its parent). Click: it became
// selected, by the user or by the program.
class OptionButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit OptionButton(const QString& caption, QWidget* parent = nullptr);
  bool Value() const { return isChecked(); }
  void Select();  // selects it and deselects the others of its group
 signals:
  void Click();
};

// A horizontal slider. Scroll: while the thumb is dragged, after the value
// followed the thumb. Change: the value changed (user or program).
class Slider : public QSlider {
  Q_OBJECT
 public:
  Slider(int minimum, int maximum, int value, int smallStep, int largeStep,
         QWidget* parent = nullptr);
  int Value() const { return value(); }
  void SetValue(int value);
 signals:
  void Scroll();
  void Change();
};

// A scroll bar with forms semantics: the minimum stays where it was set,
// the maximum may lie below it, and the value is held in the range between
// the two; a bar whose maximum lies below its minimum runs from the minimum
// down to the maximum. When a new maximum leaves the value outside, the
// value moves to the nearer end and Change is reported.
class ScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  ScrollBar(Qt::Orientation orientation, int minimum, int maximum, int value,
            int smallStep, int largeStep, QWidget* parent = nullptr);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Value() const { return value_; }
  void SetMax(int maximum);
  void SetValue(int value);
 signals:
  void Change();  // the value changed
  void Scroll();  // the thumb is being dragged
 private:
  int min_;
  int max_;
  int value_;
};

// A small picture that reports clicks (the centre nudges).
class PictureButton : public QLabel {
  Q_OBJECT
 public:
  PictureButton(const QImage& picture, QWidget* parent = nullptr);
 signals:
  void Click();
 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The nudge pictures: a red plus on white, 8 x 8, and a dark green minus on
// white, 8 x 6.
QImage PlusPicture();
QImage MinusPicture();

// A straight line control (horizontal or vertical), drawn in a colour.
class LineControl : public QWidget {
  Q_OBJECT
 public:
  LineControl(QColor colour, QWidget* parent = nullptr);
  // From (x1, y1) to (x2, y2) in the parent's pixels; only horizontal or
  // vertical lines.
  void SetLine(int x1, int y1, int x2, int y2);
 protected:
  void paintEvent(QPaintEvent* event) override;
 private:
  QColor colour_;
};

}  // namespace kresmar
