#include "ui/controls/controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace kresmar {

bool IsMenuShortcutKey(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers =
      event.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  return event.key() == Qt::Key_Delete && modifiers == Qt::ShiftModifier;
}

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &TextBox::Change);
}

void TextBox::SetText(const QString& text) {
  // setText with the same text would still deselect and move the cursor.
  if (text != this->text()) setText(text);
}

bool TextBox::event(QEvent* event) {
  // QLineEdit claims Shift+Del (cut) before shortcuts are looked at; leave
  // it to the window's menu. Without such a shortcut the key press still
  // arrives here and cuts as usual.
  if (event->type() == QEvent::ShortcutOverride &&
      IsMenuShortcutKey(*static_cast<QKeyEvent*>(event))) {
    event->ignore();
    return true;
  }
  return QLineEdit::event(event);
}

// --------------------------------------------------------------- ComboBox

// The line edit of a ComboBox. QComboBox turns Enter and the loss of focus
// into a choice of the entry whose text was typed (activated); such a choice
// is no Click, so the box asks whether one of those is under way.
class ComboLineEdit : public TextBox {
 public:
  using TextBox::TextBox;
  bool Finishing() const { return finishing_ > 0; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    ++finishing_;
    TextBox::keyPressEvent(event);
    --finishing_;
  }
  void focusInEvent(QFocusEvent* event) override {
    TextBox::focusInEvent(event);
    // Tab selects the whole text with the cursor at its end, which scrolls
    // a long text to its end; the same selection is kept here with the
    // cursor at the beginning, so the box still shows where the text starts.
    if (hasSelectedText() && selectedText() == text()) {
      setSelection(static_cast<int>(text().size()), -static_cast<int>(text().size()));
    }
  }
  void focusOutEvent(QFocusEvent* event) override {
    ++finishing_;
    TextBox::focusOutEvent(event);
    --finishing_;
    // A box left for another control shows its text from the beginning
    // (the entry number of a long formula). Its own list, another window
    // or a dialog take the focus only for a while: the place is kept.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      setCursorPosition(0);
    }
  }

 private:
  int finishing_ = 0;
};

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  edit_ = new ComboLineEdit(this);
  setLineEdit(edit_);  // makes the box editable
  setInsertPolicy(QComboBox::NoInsert);
  // Typing completes nothing: the text is what was typed.
  setCompleter(nullptr);
  connect(this, &QComboBox::editTextChanged, this, &ComboBox::Change);
  connect(this, &QComboBox::activated, this, &ComboBox::OnActivated);
}

void ComboBox::OnActivated() {
  if (edit_->Finishing()) return;
  emit Click();
}

void ComboBox::SetText(const QString& text) {
  if (text != currentText()) setEditText(text);
  // A text from the program shows from its beginning, also an unchanged one
  // and in a box being edited ("Reset" from the keyboard).
  edit_->setCursorPosition(0);
}

template <typename F>
void ComboBox::ChangeListKeepingText(F change) {
  const QString text = currentText();
  const int index = currentIndex();
  const int cursor = edit_->cursorPosition();
  const QSignalBlocker blockBox(this);
  const QSignalBlocker blockEdit(edit_);
  change();
  // Qt selects the first entry put into an empty list and clears the text
  // with the list; put back what was there.
  if (currentIndex() != index && index < count()) setCurrentIndex(index);
  if (edit_->text() != text) {
    edit_->setText(text);
    edit_->setCursorPosition(cursor);
  }
}

void ComboBox::AddItem(const QString& text) {
  ChangeListKeepingText([&] { addItem(text); });
}

void ComboBox::ClearList() {
  ChangeListKeepingText([&] { clear(); });
}

// --------------------------------------------------------------- CheckBox

CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  connect(this, &QAbstractButton::toggled, this, &CheckBox::Click);
}

void CheckBox::SetValue(int value) { setChecked(value != 0); }

// ----------------------------------------------------------- OptionButton

OptionButton::OptionButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent) {
  setAutoExclusive(true);
  connect(this, &QAbstractButton::toggled, this, [this](bool on) {
    if (!on) return;
    MakeTabStop();
    emit Click();
  });
}

void OptionButton::Select() { setChecked(true); }

void OptionButton::focusInEvent(QFocusEvent* event) {
  QRadioButton::focusInEvent(event);
  // Tab can still arrive here when this button was the last of its group
  // to have the focus (Qt keeps the group's Tab stop there).
  const Qt::FocusReason reason = event->reason();
  if ((reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) || isChecked()) {
    return;
  }
  for (OptionButton* other : Group()) {
    if (other->isChecked() && other->isEnabled() && other->isVisible() &&
        other->focusPolicy() != Qt::NoFocus) {
      other->setFocus(reason);
      return;
    }
  }
}

QList<OptionButton*> OptionButton::Group() const {
  QList<OptionButton*> group;
  if (!autoExclusive() || parentWidget() == nullptr) return group;
  for (OptionButton* other :
       parentWidget()->findChildren<OptionButton*>(Qt::FindDirectChildrenOnly)) {
    if (other != this && other->autoExclusive()) group.append(other);
  }
  return group;
}

void OptionButton::MakeTabStop() {
  // Qt lets Tab into an exclusive group only on the one button that has
  // the Tab focus policy, the last one focused; here it is the selected one.
  setFocusPolicy(static_cast<Qt::FocusPolicy>(focusPolicy() | Qt::TabFocus));
  for (OptionButton* other : Group()) {
    other->setFocusPolicy(static_cast<Qt::FocusPolicy>(other->focusPolicy() & ~Qt::TabFocus));
  }
}

// ----------------------------------------------------------------- Slider

Slider::Slider(int minimum, int maximum, int value, int smallStep, int largeStep, QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
  setRange(minimum, maximum);
  setSingleStep(smallStep);
  setPageStep(largeStep);
  setValue(value);
  setTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // valueChanged comes after the value is stored (sliderMoved comes
  // before), so both notifications see the new value.
  connect(this, &QAbstractSlider::valueChanged, this, [this] {
    emit Change();
    if (isSliderDown()) emit Scroll();
  });
}

void Slider::SetValue(int value) { setValue(std::clamp(value, minimum(), maximum())); }

void Slider::mousePressEvent(QMouseEvent* event) {
  // Some styles move the thumb to the clicked place; here a click on the
  // track beside the thumb is one large step towards the click.
  QStyleOptionSlider option;
  initStyleOption(&option);
  const int absoluteButtons =
      style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons, &option, this);
  if (event->button() == Qt::LeftButton && (absoluteButtons & Qt::LeftButton) && isEnabled()) {
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint at = event->position().toPoint();
    if (!handle.contains(at)) {
      const bool beforeHandle =
          orientation() == Qt::Horizontal ? at.x() < handle.left() : at.y() < handle.top();
      // Before the handle lies the lower end unless the slider is drawn
      // upside down (right to left, or inverted).
      const bool towardsMinimum = beforeHandle != option.upsideDown;
      triggerAction(towardsMinimum ? SliderPageStepSub : SliderPageStepAdd);
      event->accept();
      return;
    }
  }
  QSlider::mousePressEvent(event);
}

void Slider::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  if (!hasFocus()) return;
  // Styles show a slider's focus faintly or only after Tab; a keyboard user
  // must see which slider the arrow keys move.
  QPainter painter(this);
  QPen pen(palette().color(QPalette::Highlight));
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// -------------------------------------------------------------- ScrollBar

ScrollBar::ScrollBar(Qt::Orientation orientation, int minimum, int maximum, int value,
                     int smallStep, int largeStep, QWidget* parent)
    : QScrollBar(orientation, parent),
      min_(minimum),
      max_(CutMax(minimum, maximum)),
      value_(0),
      reported_(0) {
  value_ = Clamp(value);
  reported_ = value_;
  setSingleStep(smallStep);
  setPageStep(largeStep);
  setTracking(true);
  Sync();
  connect(this, &QAbstractSlider::valueChanged, this, &ScrollBar::OnPosition);
  connect(this, &QAbstractSlider::sliderReleased, this, &ScrollBar::OnReleased);
}

int ScrollBar::CutMax(int minimum, int maximum) {
  const std::int64_t span = std::int64_t{maximum} - minimum;
  if (span > INT_MAX) return static_cast<int>(std::int64_t{minimum} + INT_MAX);
  if (span < -std::int64_t{INT_MAX}) return static_cast<int>(std::int64_t{minimum} - INT_MAX);
  return maximum;
}

int ScrollBar::Clamp(int value) const {
  return std::clamp(value, std::min(min_, max_), std::max(min_, max_));
}

int ScrollBar::PositionOf(int value) const {
  // Both lie in [lower, upper], whose width fits an int (CutMax).
  return static_cast<int>(std::llabs(std::int64_t{value} - min_));
}

void ScrollBar::Sync() {
  syncing_ = true;
  QScrollBar::setRange(0, PositionOf(max_));
  QScrollBar::setValue(PositionOf(value_));
  syncing_ = false;
}

void ScrollBar::Report() {
  reported_ = value_;
  emit Change();
}

void ScrollBar::SetMax(int maximum) {
  max_ = CutMax(min_, maximum);
  const int old = value_;
  value_ = Clamp(value_);
  Sync();
  if (value_ != old) Report();
}

void ScrollBar::SetValue(int value) {
  const int clamped = Clamp(value);
  if (clamped == value_) return;
  value_ = clamped;
  Sync();
  Report();
}

void ScrollBar::OnPosition(int position) {
  if (syncing_) return;
  const int value = static_cast<int>(max_ >= min_ ? std::int64_t{min_} + position
                                                  : std::int64_t{min_} - position);
  if (value == value_) return;
  value_ = value;
  if (isSliderDown()) {
    emit Scroll();
  } else {
    Report();
  }
}

void ScrollBar::OnReleased() {
  if (value_ != reported_) Report();
}

// ------------------------------------------------------------- WaitCursor

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

// ---------------------------------------------------------- PictureButton

PictureButton::PictureButton(const QImage& picture, QWidget* parent) : QLabel(parent) {
  setPixmap(QPixmap::fromImage(picture));
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setContentsMargins(0, 0, 0, 0);
  setMargin(0);
  setIndent(0);
  setScaledContents(false);
  setFixedSize(picture.size());
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    emit Click();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

// --------------------------------------------------------------- Pictures

QImage PlusPicture() {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  const QRgb red = qRgb(255, 0, 0);
  for (int i = 1; i <= 6; ++i) {
    for (int j = 3; j <= 4; ++j) {
      image.setPixel(i, j, red);  // horizontal bar
      image.setPixel(j, i, red);  // vertical bar
    }
  }
  return image;
}

QImage MinusPicture() {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  const QRgb green = qRgb(0, 128, 0);
  for (int x = 1; x <= 6; ++x) {
    for (int y = 2; y <= 3; ++y) image.setPixel(x, y, green);
  }
  return image;
}

// ------------------------------------------------------------ LineControl

LineControl::LineControl(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(1, 1);
}

void LineControl::SetLine(int x1, int y1, int x2, int y2) {
  const std::int64_t dx = std::llabs(std::int64_t{x2} - x1);
  const std::int64_t dy = std::llabs(std::int64_t{y2} - y1);
  const auto length = [](std::int64_t d) {
    return static_cast<int>(std::min<std::int64_t>(d + 1, QWIDGETSIZE_MAX));
  };
  if (dx >= dy) {
    setGeometry(std::min(x1, x2), y1, length(dx), 1);
  } else {
    setGeometry(x1, std::min(y1, y2), 1, length(dy));
  }
}

void LineControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), colour_);
}

}  // namespace kresmar
