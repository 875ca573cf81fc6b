#include "ui/dialogs/counter_dialog.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "engine/numbers.h"
#include "ui/controls/controls.h"

namespace kresmar {

namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The step factors offered in both step boxes, "." as the separator.
constexpr const char* kSteps[] = {"0.00001", "0.0001", "0.001", "0.01", "0.1",
                                  "1",       "10",     "100",   "1000"};

const QString kIncrementCaption = QStringLiteral("Přírustek : ");

// The slider position of a multiplier, as the load sets it.
int SliderPosition(float multiplier) { return ToInt32(multiplier); }

// Sets a step box's text. The list's current entry follows the text when
// the text is one of the entries, so that the arrow keys move on from the
// step shown; neither notifies a Click.
void ShowStep(ComboBox* box, const QString& text) {
  box->SetText(text);
  const int index = box->findText(text, Qt::MatchExactly);
  if (index >= 0 && index != box->currentIndex()) box->setCurrentIndex(index);
}

}  // namespace

CounterDialog::CounterDialog(DrawingParams& params, QWidget* parent)
    : QDialog(parent), params_(params), separator_(Utf8(QLocale().decimalPoint())) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Nastavení čítačů"));
  // Fixed border, minimize and close buttons, no maximize button. A child
  // window of its parent, so it has no taskbar entry of its own.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setFixedSize(kClientWidth, kClientHeight);

  // The frames, each with its slider, step box and increment label; the
  // texts and positions here are replaced by the load.
  auto makeFrame = [this](int number, int y, int position, Counter& counter, float* multiplier,
                          std::string* stepText, float* increment) {
    const QString n = QString::number(number);
    auto* frame = new QGroupBox(QStringLiteral("Čítač %1 - C%1").arg(number), this);
    frame->setObjectName(QStringLiteral("Frame") + n);
    frame->setGeometry(8, y, 297, 65);

    counter.slider = new Slider(1, 100, position, 1, 5, frame);
    counter.slider->setObjectName(QStringLiteral("Slider") + n);
    counter.slider->setGeometry(8, 16, 281, 17);

    auto* caption = new QLabel(QStringLiteral("Násobitel : "), frame);
    caption->setObjectName(QStringLiteral("Label") + QString::number(number + 2));
    // Ends where the step box begins, whatever the width of the font.
    caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    caption->setGeometry(4, 43, 68, 17);

    counter.step = new ComboBox(frame);
    counter.step->setObjectName(QStringLiteral("Combo") + n);
    counter.step->setGeometry(72, 40, 81, 21);

    counter.label = new QLabel(kIncrementCaption + QStringLiteral("0.01"), frame);
    counter.label->setObjectName(QStringLiteral("Label") + n);
    // Room for the longest increment, "-3.402823E+38".
    counter.label->setGeometry(156, 40, 133, 13);
    counter.label->setAlignment(Qt::AlignRight | Qt::AlignTop);

    counter.multiplier = multiplier;
    counter.stepText = stepText;
    counter.increment = increment;
  };
  makeFrame(1, 8, SliderPosition(kDefaultCounter1Multiplier), counter1_,
            &params_.Counter1Multiplier, &params_.Counter1StepText, &params_.Increment1);
  makeFrame(2, 80, SliderPosition(kDefaultCounter2Multiplier), counter2_,
            &params_.Counter2Multiplier, &params_.Counter2StepText, &params_.Increment2);
  counter1_.step->SetText(QString::fromLatin1(kDefaultCounter1StepText));
  counter2_.step->SetText(QString::fromLatin1(kDefaultCounter2StepText));

  command1_ = new QPushButton(QStringLiteral("< Původní hodnoty"), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setGeometry(8, 152, 113, 25);
  command1_->setAutoDefault(false);  // no default button

  setTabOrder(counter1_.slider, counter2_.slider);
  setTabOrder(counter2_.slider, counter1_.step);
  setTabOrder(counter1_.step, counter2_.step);
  setTabOrder(counter2_.step, command1_);

  for (Counter* counter : {&counter1_, &counter2_}) {
    connect(counter->step, &ComboBox::Click, this, [this, counter] { StepChosen(*counter); });
    // The value notification, so the program's own changes of a position
    // (load, restore) run it as well.
    connect(counter->slider, &Slider::Change, this, [this, counter] { MultiplierMoved(*counter); });
  }
  connect(command1_, &QPushButton::clicked, this, &CounterDialog::Restore);

  Load();
  counter1_.slider->setFocus();
}

void CounterDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CounterDialog::Load() {
  for (Counter* counter : {&counter1_, &counter2_}) {
    for (const char* step : kSteps) counter->step->AddItem(QString::fromLatin1(step));
  }
  for (Counter* counter : {&counter1_, &counter2_}) {
    counter->slider->SetValue(SliderPosition(*counter->multiplier));
  }
  for (Counter* counter : {&counter1_, &counter2_}) {
    ShowStep(counter->step, QString::fromStdString(*counter->stepText));
  }
  Recompute(counter1_);
  Recompute(counter2_);
}

// Increment = the step box's current text times the slider's position
// (CounterIncrement).
void CounterDialog::Recompute(const Counter& counter) {
  *counter.increment =
      CounterIncrement(Utf8(counter.step->Text()), static_cast<float>(counter.slider->Value()));
  counter.label->setText(kIncrementCaption +
                         QString::fromStdString(SingleToText(*counter.increment, separator_)));
}

void CounterDialog::StepChosen(const Counter& counter) {
  Recompute(counter);
  *counter.stepText = Utf8(counter.step->Text());
}

void CounterDialog::MultiplierMoved(const Counter& counter) {
  *counter.multiplier = static_cast<float>(counter.slider->Value());
  Recompute(counter);
}

void CounterDialog::Restore() {
  counter1_.slider->SetValue(SliderPosition(kDefaultCounter1Multiplier));
  counter2_.slider->SetValue(SliderPosition(kDefaultCounter2Multiplier));
  ShowStep(counter1_.step, QString::fromLatin1(kDefaultCounter1StepText));
  ShowStep(counter2_.step, QString::fromLatin1(kDefaultCounter2StepText));
  Recompute(counter1_);
  Recompute(counter2_);
  // Stored as well, so that the next opening shows the restored values.
  params_.Counter1StepText = kDefaultCounter1StepText;
  params_.Counter2StepText = kDefaultCounter2StepText;
  params_.Counter1Multiplier = kDefaultCounter1Multiplier;
  params_.Counter2Multiplier = kDefaultCounter2Multiplier;
}

}  // namespace kresmar
