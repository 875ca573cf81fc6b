/*
 * Shows a fixed-size dialog in which the user types a picture width and height or lets a fixed
 * aspect ratio derive the height, with a small preview of the proportions. The constructor builds
 * the widgets, connects them and then runs Load, which fills them from params_. An option's Click
 * goes through UpdateAspect and a box's Change goes straight to UpdatePreview; both end in
 * RunUpdatePreview, which reads and writes the boxes through boxes_, leaves the numbers in
 * entered_ and returns the rectangle for shape1_. Accept reads the box texts afresh, has them
 * checked, and only then writes params_, calls inicializace_ and closes the dialog.
 */
#include "ui/dialogs/picture_size_dialog.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "engine/numbers.h"
#include "ui/controls/controls.h"

namespace kresmar {

namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text); }

// A bold sans font of the given pixel size, made smaller where the caption
// would not fit `width` pixels with this machine's fonts.
QFont BoldFont(const QFont& base, int pixelSize, const QString& caption = {}, int width = 0) {
  // The loop takes off one pixel at a time and stops at 8, so a caption that is still too wide at
  // that size stays too wide. A width of 0, the default, switches the fitting off.
  QFont font = base;
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  font.setPixelSize(pixelSize);
  while (width > 0 && font.pixelSize() > 8 &&
         QFontMetrics(font).horizontalAdvance(caption) > width) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  return font;
}

// A label that sizes itself to its caption, transparent as labels are.
QLabel* MakeLabel(const QString& caption, const char* name, int x, int y, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(x, y);
  label->adjustSize();
  return label;
}

const QString kCaption = QStringLiteral("Velikost Obrázku");

}  // namespace

PreviewShape::PreviewShape(int clientWidth, QWidget* parent)
    : QWidget(parent), clientWidth_(clientWidth) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Cuts the initial rectangle to this client width, so that drawn_ and the widget's own position
  // agree before the first real update.
  SetGeometry(geometry_);
}

// Keeps two forms of the rectangle: the exact one, which Geometry() hands back, and the cut,
// whole-pixel one, which places the widget and which paintEvent draws.
void PreviewShape::SetGeometry(PreviewGeometry geometry) {
  geometry_ = geometry;
  drawn_ = DrawnPreviewIn(geometry, clientWidth_);
  setGeometry(drawn_.left, kPreviewTop, drawn_.width, kPreviewHeight);
  // Asked for explicitly because the border flags can change while the widget's rectangle does
  // not: a preview exactly as wide as the client area and one reaching past both edges occupy the
  // same pixels, and setGeometry alone would not repaint then.
  update();
}

// Paints in the widget's own coordinates, so the last column is w - 1. The early return keeps a
// width of 0 from giving a column of -1.
void PreviewShape::paintEvent(QPaintEvent*) {
  if (drawn_.width <= 0) return;
  QPainter painter(this);
  const int w = drawn_.width;
  const int h = kPreviewHeight;
  painter.fillRect(0, 0, w, h, Qt::white);
  painter.setPen(QColor(192, 192, 192));
  painter.drawLine(0, 0, w - 1, 0);
  painter.drawLine(0, h - 1, w - 1, h - 1);
  // A side that was cut off gets no line, so the rectangle reads as running on past the edge of
  // the dialog.
  if (drawn_.leftEdge) painter.drawLine(0, 0, 0, h - 1);
  if (drawn_.rightEdge) painter.drawLine(w - 1, 0, w - 1, h - 1);
}

PictureSizeDialog::PictureSizeDialog(DrawingParams& params, SizeCheck sizeCheck,
                                     std::function<void()> inicializace, QWidget* parent)
    : QDialog(parent),
      params_(params),
      sizeCheck_(std::move(sizeCheck)),
      inicializace_(std::move(inicializace)),
      separator_(Utf8(QLocale().decimalPoint())) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(kCaption);
  // A fixed tool window: title and close button only.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(kClientWidth, kClientHeight);

  label1_ =
      MakeLabel(QStringLiteral("Zadejte velikost obrázku (v pixelech)"), "Label1", 8, 8, this);
  label1_->setFont(BoldFont(font(), 13, label1_->text(), kClientWidth - 16));
  // MakeLabel sized the label for the default font; after a font change it has to be sized again
  // or the caption could be clipped.
  label1_->adjustSize();

  auto* frame1 = new QGroupBox(QStringLiteral("Poměr stran"), this);
  frame1->setObjectName(QStringLiteral("Frame1"));
  frame1->setGeometry(8, 32, 89, 89);
  option1_ = new OptionButton(QStringLiteral("Vypnuto"), frame1);
  option2_ = new OptionButton(QStringLiteral("1 : 1"), frame1);
  option3_ = new OptionButton(QStringLiteral("4 : 3"), frame1);
  option4_ = new OptionButton(QStringLiteral("16 : 9"), frame1);
  option1_->setObjectName(QStringLiteral("Option1"));
  option2_->setObjectName(QStringLiteral("Option2"));
  option3_->setObjectName(QStringLiteral("Option3"));
  option4_->setObjectName(QStringLiteral("Option4"));
  option1_->setGeometry(16, 16, 65, 13);
  option2_->setGeometry(8, 32, 65, 13);
  option3_->setGeometry(8, 48, 65, 13);
  option4_->setGeometry(8, 64, 65, 13);
  option1_->setChecked(true);  // the state before the load

  auto* label2 = MakeLabel(QStringLiteral("Rozměr X :"), "Label2", 112, 40, this);
  label2->setFont(BoldFont(font(), 11, label2->text(), 70));
  label2->adjustSize();
  // boxes_ was initialized before this line, but it holds references to the pointers text1_ and
  // text2_ themselves, so it sees the boxes assigned here. Nothing may be called through boxes_
  // until both pointers are set.
  text1_ = new TextBox(this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(184, 40, 73, 19);
  text1_->setAlignment(Qt::AlignCenter);
  text1_->SetText(QStringLiteral("800"));

  auto* label3 = MakeLabel(QStringLiteral("Rozměr Y :"), "Label3", 112, 72, this);
  label3->setFont(BoldFont(font(), 11, label3->text(), 70));
  label3->adjustSize();
  text2_ = new TextBox(this);
  text2_->setObjectName(QStringLiteral("Text2"));
  text2_->setGeometry(184, 72, 73, 19);
  text2_->setAlignment(Qt::AlignCenter);
  text2_->SetText(QStringLiteral("600"));

  label4_ = MakeLabel(QStringLiteral("Aktuální velikost : 800 x 600"), "Label4", 112, 104, this);

  // The preview lies across the caption line below it; the caption is
  // created after it and so is drawn on top, with a transparent background.
  shape1_ = new PreviewShape(kClientWidth, this);
  shape1_->setObjectName(QStringLiteral("Shape1"));

  label5_ = new QLabel(QStringLiteral("N á h l e d   p o m ě r u   s t r a n   p l o c h y"), this);
  label5_->setObjectName(QStringLiteral("Label5"));
  label5_->setFont(BoldFont(font(), 11, label5_->text(), 261));
  label5_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label5_->setGeometry(7, 134, 261, label5_->sizeHint().height());

  command1_ = new QPushButton(QStringLiteral("OK"), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setGeometry(96, 160, 81, 25);
  command1_->setDefault(true);
  command2_ = new QPushButton(QStringLiteral("Storno"), this);
  command2_->setObjectName(QStringLiteral("Command2"));
  command2_->setGeometry(184, 160, 81, 25);

  setTabOrder(option1_, option2_);
  setTabOrder(option2_, option3_);
  setTabOrder(option3_, option4_);
  setTabOrder(option4_, text1_);
  setTabOrder(text1_, text2_);
  setTabOrder(text2_, command1_);
  setTabOrder(command1_, command2_);

  // Connected only now because the slots use the options, both boxes and shape1_, which must all
  // exist by then. It also means that the placeholder texts 800 and 600 above do not run
  // UpdatePreview.
  for (OptionButton* option : {option1_, option2_, option3_, option4_}) {
    connect(option, &OptionButton::Click, this, &PictureSizeDialog::UpdateAspect);
  }
  connect(text1_, &TextBox::Change, this, &PictureSizeDialog::UpdatePreview);
  connect(text2_, &TextBox::Change, this, &PictureSizeDialog::UpdatePreview);
  connect(command1_, &QPushButton::clicked, this, &PictureSizeDialog::Accept);
  // Storno, Esc and the close button all reject: nothing is written.
  connect(command2_, &QPushButton::clicked, this, &QDialog::reject);

  // Has to follow the connections: a text that Load writes and that differs from the placeholder
  // then updates entered_ and the preview through Change.
  Load();
}

// Off is the fallback: it is returned whenever none of the three ratio options is selected,
// without asking option1_.
AspectMode PictureSizeDialog::Mode() const {
  if (option2_->Value()) return AspectMode::Square;
  if (option3_->Value()) return AspectMode::FourThree;
  if (option4_->Value()) return AspectMode::SixteenNine;
  return AspectMode::Off;
}

OptionButton* PictureSizeDialog::OptionOf(AspectMode mode) const {
  switch (mode) {
    case AspectMode::Off:
      return option1_;
    case AspectMode::Square:
      return option2_;
    case AspectMode::FourThree:
      return option3_;
    case AspectMode::SixteenNine:
      return option4_;
  }
  // Reached only for a value outside the enumeration; each named mode returns inside the switch.
  return option1_;
}

// The order matters. "Vypnuto" is selected first so that no ratio is active while the texts are
// written; with "1 : 1" active, writing the width would at once overwrite the height box. The
// matching ratio is selected last, from the stored numbers: 800 x 600 ends on "4 : 3", 1000 x 600
// stays on "Vypnuto".
void PictureSizeDialog::Load() {
  option1_->Select();
  const QString width = FromUtf8(SingleToText(params_.PictureWidth, separator_));
  const QString height = FromUtf8(SingleToText(params_.PictureHeight, separator_));
  text1_->SetText(width);
  text2_->SetText(height);
  label4_->setText(QStringLiteral("Aktuální velikost : ") + width + QStringLiteral(" x ") + height);
  // Must come before the move, which uses the new width. With a 200 pixel wide caption x becomes
  // 273 - 4 - 200 = 69 instead of 112; beyond 265 pixels x stays at 4 and the end of the caption
  // is cut.
  label4_->adjustSize();
  // A long size moves the caption left rather than out of the dialog.
  label4_->move(std::max(4, std::min(112, kClientWidth - 4 - label4_->width())), 104);
  const AspectMode mode = AspectForSize(params_.PictureWidth, params_.PictureHeight);
  if (mode != AspectMode::Off) OptionOf(mode)->Select();
  // Keyboard focus starts on the option group.
  OptionOf(Mode())->setFocus();
}

// The height box can be edited only in "Vypnuto", since a fixed ratio overwrites it on each run.
// Going back to "Vypnuto" leaves the last derived height in the box as the starting point for
// typing.
void PictureSizeDialog::UpdateAspect() {
  text2_->setEnabled(option1_->Value());
  UpdatePreview();
}

// Each text written here that differs from the box's text runs this again
// (the boxes' Change), nested, before the write returns; the nested run
// leaves its values in entered_, and the outer run goes on with them. The
// nesting ends because a nested run writes the same texts again, which
// notifies nothing.
void PictureSizeDialog::UpdatePreview() {
  // With "16 : 9" selected and 1920 typed as the width, the run writes 1080 into the height box.
  // If that is a change, a nested run reads 1920 and 1080, writes 1080 again without effect and
  // sets the shape; the outer run then sets the same shape once more.
  shape1_->SetGeometry(RunUpdatePreview(boxes_, Mode(), entered_, separator_));
}

std::string PictureSizeDialog::Boxes::WidthText() const { return Utf8(width_->Text()); }

std::string PictureSizeDialog::Boxes::HeightText() const { return Utf8(height_->Text()); }

void PictureSizeDialog::Boxes::SetWidthText(const std::string& text) {
  width_->SetText(FromUtf8(text));
}

void PictureSizeDialog::Boxes::SetHeightText(const std::string& text) {
  height_->SetText(FromUtf8(text));
}

// Works from the box texts, not from entered_, and takes each text once, so that the numbers
// checked and the names quoted in a refusal come from the same input.
void PictureSizeDialog::Accept() {  // NOLINT(bugprone-virtual-near-miss)
  const std::string widthText = Utf8(text1_->Text());
  const std::string heightText = Utf8(text2_->Text());
  const PictureSize size = AcceptedSize(widthText, heightText);
  // Without a sizeCheck_ the default-constructed result stands for success, so any size is taken.
  const Result<void, QString> usable =
      sizeCheck_ ? sizeCheck_(size.width, size.height, FromUtf8(SideName(widthText)),
                              FromUtf8(SideName(heightText)))
                 : Result<void, QString>();
  if (!usable) {
    QMessageBox::warning(this, kCaption, usable.error());
    return;  // the dialog stays open and nothing is stored
  }
  // Both sides are stored before inicializace_ runs, because that callback applies the stored
  // size. It runs while the dialog is still open; accept() ends the showing afterwards.
  params_.PictureWidth = size.width;
  params_.PictureHeight = size.height;
  if (inicializace_) inicializace_();
  accept();
}

}  // namespace kresmar
