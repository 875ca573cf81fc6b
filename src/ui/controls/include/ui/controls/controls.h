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
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QString>
#include <QWidget>

class QKeyEvent;

namespace kresmar {

// True for the keys that belong to the menus even while a text box or a
// combo box has the focus (Shift+Del, "Reset").
bool IsMenuShortcutKey(const QKeyEvent& event);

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

class ComboLineEdit;

// An editable drop-down combo box whose list never grows by itself.
// Change: the text changed (typed, chosen or set). Click: the user chose a
// list entry (mouse, arrow keys, wheel). Appending entries never changes the
// text.
//
// Typing never completes the text from the list, and Enter or leaving the
// box with a typed text that matches an entry is no Click. A text longer
// than the box shows from its beginning once the box is left and after the
// program set it.
class ComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ComboBox(QWidget* parent = nullptr);
  QString Text() const { return currentText(); }
  // Notifies only on a real change; puts the cursor at the beginning.
  void SetText(const QString& text);
  void AddItem(const QString& text);  // keeps the current text
  void ClearList();                   // keeps the current text
 signals:
  void Change();
  void Click();

 private:
  void OnActivated();
  // Runs `change` on the list with the text and the current entry kept and
  // with no signal of the box or its line edit getting out.
  template <typename F>
  void ChangeListKeepingText(F change);

  ComboLineEdit* edit_;
};

// A check box. Click: its state changed, by the user or by the program.
class CheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit CheckBox(const QString& caption, QWidget* parent = nullptr);
  int Value() const { return isChecked() ? 1 : 0; }
  void SetValue(int value);  // 0 unchecked, 1 (or any other) checked
 signals:
  void Click();
};

// An option button of an exclusive group (its parent). Click: it became
// selected, by the user or by the program. Tab and Shift+Tab into the group
// land on the selected button of the group.
class OptionButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit OptionButton(const QString& caption, QWidget* parent = nullptr);
  bool Value() const { return isChecked(); }
  void Select();  // selects it and deselects the others of its group
 signals:
  void Click();

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  QList<OptionButton*> Group() const;  // the other buttons of its group
  void MakeTabStop();
};

// A horizontal slider. Scroll: while the thumb is dragged, after the value
// followed the thumb. Change: the value changed (user or program), also at
// every step of a drag. A click on the track moves by the large step. It
// takes the focus by Tab and by click, and shows it with a frame.
class Slider : public QSlider {
  Q_OBJECT
 public:
  Slider(int minimum, int maximum, int value, int smallStep, int largeStep,
         QWidget* parent = nullptr);
  int Value() const { return value(); }
  void SetValue(int value);  // held inside the range
 signals:
  void Scroll();
  void Change();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// A scroll bar with forms semantics: the minimum stays where it was set,
// the maximum may lie below it, and the value is held in the range between
// the two; a bar whose maximum lies below its minimum runs from the minimum
// (top or left) down to the maximum (bottom or right). When a new maximum
// leaves the value outside, the value moves to the nearer end and Change is
// reported.
//
// While the thumb is dragged the value follows it and Scroll is reported at
// every move; Change comes once when the thumb is let go, if the value
// differs from the one last reported. Arrows, trough, keys and SetValue
// report Change at once.
//
// Qt's value, minimum and maximum of the underlying bar are positions
// (0 at the minimum's end), not the bar's values: use Min, Max and Value.
class ScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  ScrollBar(Qt::Orientation orientation, int minimum, int maximum, int value, int smallStep,
            int largeStep, QWidget* parent = nullptr);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Value() const { return value_; }
  // A maximum further than the int range from the minimum is cut to it.
  void SetMax(int maximum);
  void SetValue(int value);  // held inside the range
 signals:
  void Change();  // the value changed
  void Scroll();  // the thumb is being dragged
 private:
  // The positions of Qt's bar would bypass the value logic.
  using QScrollBar::maximum;
  using QScrollBar::minimum;
  using QScrollBar::setMaximum;
  using QScrollBar::setMinimum;
  using QScrollBar::setRange;
  using QScrollBar::setValue;
  using QScrollBar::value;

  static int CutMax(int minimum, int maximum);
  int Clamp(int value) const;
  int PositionOf(int value) const;
  void Sync();  // puts Qt's bar on max_ and value_, without notifications
  void OnPosition(int position);
  void OnReleased();
  void Report();

  int min_;
  int max_;
  int value_;
  int reported_;  // the value of the last Change
  bool syncing_ = false;
};

// Shows the wait cursor for as long as it lives, whichever way the scope
// is left.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// A small picture that reports clicks (the centre nudges).
class PictureButton : public QLabel {
  Q_OBJECT
 public:
  PictureButton(const QImage& picture, QWidget* parent = nullptr);
 signals:
  void Click();  // the left button released over the picture
 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The nudge pictures: a red plus on white, 8 x 8, and a dark green minus on
// white, 8 x 6.
QImage PlusPicture();
QImage MinusPicture();

// A straight line control (horizontal or vertical), drawn in a colour, one
// pixel wide. It takes no mouse input.
class LineControl : public QWidget {
  Q_OBJECT
 public:
  LineControl(QColor colour, QWidget* parent = nullptr);
  // From (x1, y1) to (x2, y2) in the parent's pixels, both ends included;
  // only horizontal or vertical lines. A slanted line is drawn along its
  // longer direction, at the row or column of (x1, y1).
  void SetLine(int x1, int y1, int x2, int y2);
  QColor Colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
};

}  // namespace kresmar
