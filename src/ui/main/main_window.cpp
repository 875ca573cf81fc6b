// The main window built from its table of places: menus, drawing area,
// option panel, and the connections to the handlers.
#include "ui/main/main_window.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <chrono>

#include "canvas/canvas.h"
#include "engine/formulas.h"
#include "ui/controls/controls.h"
#include "ui/dialogs/counter_dialog.h"
#include "ui/main/layout.h"
#include "widget_geometry.h"

namespace kresmar {

namespace {

// The client area is 745 by 536 pixels at the design size. The menu bar's height is not part of
// it: the constructor adds that to the 536 once the menus exist, and then cuts the sum down if the
// screen is too small.
constexpr int kClientWidth = 745;
constexpr int kClientHeight = 536;

const QColor kViewportColour(128, 128, 255);
const QColor kRuleColour(128, 128, 128);

// The font is sized in pixels because the panel's coordinates are pixels too, so a heading keeps
// its relation to the rules beside it. The style hint lets Qt pick another typewriter face where
// Courier New is not installed.
QFont HeadingFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(11);
  return font;
}

// A negative width or height means the widget's own natural size in that direction. A given width
// or height overrides it, so Place(label, 8, 104) takes both from the caption while Place(box, 24,
// 336, 145, 21) is fixed. The natural size is measured at the time of the call, so font and text
// must be set before it.
void Place(QWidget* widget, int x, int y, int w = -1, int h = -1) {
  if (w < 0 || h < 0) {
    widget->adjustSize();
    if (w < 0) w = widget->width();
    if (h < 0) h = widget->height();
  }
  widget->setGeometry(x, y, w, h);
}

// The label is sized for the caption it has now. A caller that later puts in a longer text or
// another font has to resize or place the label again, as is done for label8_ and label1_.
QLabel* MakeLabel(const QString& caption, QWidget* parent, const char* name, int x, int y,
                  const QString& tip = {}) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QLatin1String(name));
  if (!tip.isEmpty()) label->setToolTip(tip);
  Place(label, x, y);
  return label;
}

QPushButton* MakeButton(const QString& caption, QWidget* parent, const char* name, int x, int y,
                        int w, int h, const QString& tip = {}) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  if (!tip.isEmpty()) button->setToolTip(tip);
  // Qt can give buttons an automatic default role that follows the focus. It is switched off here
  // so that START alone carries the default mark, set after the button is made.
  button->setAutoDefault(false);
  Place(button, x, y, w, h);
  return button;
}

// A section heading with a short rule on each side.
QLabel* MakeHeading(const QString& caption, QWidget* parent, const char* name, int x, int y,
                    const QString& tip = {}) {
  QLabel* label = MakeLabel(caption, parent, name, x, y, tip);
  label->setFont(HeadingFont());
  // MakeLabel measured the caption in the ordinary font. The heading font has other widths, so the
  // label is placed a second time; the middle line and the start of the right rule below are taken
  // from this second size.
  Place(label, x, y);
  const int mid = y + label->height() / 2;
  const int left = 8;
  const int right = 176;
  // The left rule is left out when it would be 4 pixels long or less. A heading at x = 88 gets a
  // rule from 8 to 84, while one at x = 16 would get none, since 12 is not greater than 12.
  if (x - 4 > left + 4) {
    auto* rule = new LineControl(kRuleColour, parent);
    rule->setObjectName(QStringLiteral("%1RuleLeft").arg(QLatin1String(name)));
    rule->SetLine(left, mid, x - 4, mid);
  }
  // QRect::right() is the last pixel inside the label, not the one after it. A label at x = 72
  // that is 60 wide ends at 131, so its right rule runs from 135 to 176. A caption that reaches
  // 164 or further gets no right rule.
  if (label->geometry().right() + 4 < right - 4) {
    auto* rule = new LineControl(kRuleColour, parent);
    rule->setObjectName(QStringLiteral("%1RuleRight").arg(QLatin1String(name)));
    rule->SetLine(label->geometry().right() + 4, mid, right, mid);
  }
  return label;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Kresmar"));
  // The separator is read before Load, because Inicializace, which Load reaches through
  // ResetDefaults, already formats the centre and the size with it.
  decimalSeparator_ = QLocale().decimalPoint().toStdString();

  // The order from here on matters. The menus come first because the window's height needs the
  // menu bar's size hint, and ConnectHandlers needs the widgets and actions of the three building
  // steps, whose pointers it passes to connect.
  BuildMenus();
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("Form1Client"));
  setCentralWidget(client_);
  BuildDrawingArea(client_);
  BuildOptionsPanel(client_);
  ConnectHandlers();
  SetUpRefresh();
  // Resize events of the client area reach LayoutWindow through this filter. It is installed
  // before the window gets its size below, so the first layout is not missed.
  client_->installEventFilter(this);
  // This collects the panel's controls as they exist now, so it has to follow BuildOptionsPanel. A
  // control added to the panel later would not scroll into view on focus.
  WatchPanelFocus();
  AcceptPictureDrops();

  QSize size(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // No larger than the screen's room for windows with a title bar above
    // (a small screen, or a large scale factor), the frame in its middle;
    // the layout takes a smaller size as it takes a user's.
    const QRect room = screen->availableGeometry();
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The title bar lies outside the size that resize takes, so its height is held back. With room
    // for 800 by 560 and a title bar of 30, a wanted size of 745 by 558 becomes 745 by 530.
    size = size.boundedTo(QSize(room.width(), room.height() - titleBar));
    resize(size);
    // move() sets the position of the window's frame, title bar included. The rectangle that is
    // centred therefore has the title bar's height added, otherwise the window would sit too low
    // by half of it.
    QRect frame(QPoint(), QSize(size.width(), size.height() + titleBar));
    frame.moveCenter(room.center());
    move(frame.topLeft());
  } else {
    resize(size);
  }
  // Load comes last because it writes to the controls, the canvas and the tracker, and the
  // handlers connected above should already hear the changes it makes.
  Load();
}

MainWindow::~MainWindow() = default;

// ---------------------------------------------------------------------------
// Building the window

void MainWindow::BuildMenus() {
  // Every menu and item has a mnemonic (the letter after '&', Alt+letter on
  // the bar, the letter alone in an open menu); no two share a letter within
  // one menu.
  QMenu* soubor = menuBar()->addMenu(QStringLiteral("&Soubor"));
  soubor->setObjectName(QStringLiteral("MenuSoubor"));
  // One helper makes the items of both menus. An empty key sequence leaves the item without a
  // shortcut. A disabled item does not react to its shortcut either, so the enabled flag covers
  // both ways of reaching it.
  auto add = [this](QMenu* menu, const QString& caption, const char* name,
                    const QKeySequence& shortcut, bool enabled) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    action->setEnabled(enabled);
    addAction(action);  // shortcuts work from anywhere in the window
    return action;
  };
  menuNew_ =
      add(soubor, QStringLiteral("&Nový"), "MenuNew", QKeySequence(Qt::CTRL | Qt::Key_N), false);
  menuReset_ = add(soubor, QStringLiteral("&Reset"), "MenuReset",
                   QKeySequence(Qt::SHIFT | Qt::Key_Delete), true);
  soubor->addSeparator()->setObjectName(QStringLiteral("no0"));
  menuOpen_ = add(soubor, QStringLiteral("&Otevřít"), "MenuOpen",
                  QKeySequence(Qt::CTRL | Qt::Key_O), false);
  menuSave_ =
      add(soubor, QStringLiteral("&Uložit"), "MenuSave", QKeySequence(Qt::CTRL | Qt::Key_S), false);
  soubor->addSeparator()->setObjectName(QStringLiteral("no1"));
  menuKonec_ =
      add(soubor, QStringLiteral("&Konec"), "MenuKonec", QKeySequence(Qt::CTRL | Qt::Key_Q), true);

  QMenu* obrazek = menuBar()->addMenu(QStringLiteral("&Obrázek"));
  obrazek->setObjectName(QStringLiteral("MenuObrazek"));
  // The letter U also stands for an item of the first menu. That is no clash, because a mnemonic
  // has to be unique only within its own menu.
  menuSavePicture_ = add(obrazek, QStringLiteral("&Uložit Obrázek"), "MenuSavePicture",
                         QKeySequence(Qt::CTRL | Qt::Key_P), true);
  menuBarvaPozadi_ =
      add(obrazek, QStringLiteral("&Barva pozadí"), "MenubarvaPozadi", QKeySequence(), true);
  menuVelikostPicture_ = add(obrazek, QStringLiteral("&Velikost obrázku"), "MenuVelikostPicture",
                             QKeySequence(), true);
}

// Picture1 is a window onto the canvas: the canvas is its child, so Qt clips it to the viewport,
// and scrolling means moving the canvas to a negative left or top. The bars are children of the
// client area instead, beside the viewport, so that they are not clipped with the picture. The
// geometry here is the design one; LayoutWindow replaces it as the client area is resized.
void MainWindow::BuildDrawingArea(QWidget* client) {
  const WindowGeometry design = DesignGeometry();

  picture1_ = new QWidget(client);
  picture1_->setObjectName(QStringLiteral("Picture1"));
  // A plain child widget does not paint its palette's window colour by itself. Without this the
  // viewport colour set below would not show around a canvas smaller than the viewport.
  picture1_->setAutoFillBackground(true);
  QPalette palette = picture1_->palette();
  palette.setColor(QPalette::Window, kViewportColour);
  picture1_->setPalette(palette);
  picture1_->setGeometry(ToRect(design.viewport));

  canvas_ = new Canvas(picture1_);
  canvas_->setObjectName(QStringLiteral("Picture2"));
  canvas_->SetLeft(0);
  canvas_->SetTop(0);

  vscroll1_ = new ScrollBar(Qt::Vertical, 0, 10, 0, 2, 1, client);
  vscroll1_->setObjectName(QStringLiteral("VScroll1"));
  vscroll1_->setGeometry(ToRect(design.vscroll1));
  hscroll1_ = new ScrollBar(Qt::Horizontal, 0, 10, 0, 2, 1, client);
  hscroll1_->setObjectName(QStringLiteral("HScroll1"));
  hscroll1_->setGeometry(ToRect(design.hscroll1));
  // This bar moves the option panel, not the canvas. Its range starts at 8 rather than 0, and
  // PanelTopForBar turns its value into the panel's top; LayoutWindow sets its maximum and enables
  // or disables it.
  vscroll2_ = new ScrollBar(Qt::Vertical, 8, 200, 8, 1, 1, client);
  vscroll2_->setObjectName(QStringLiteral("VScroll2"));
  vscroll2_->setGeometry(ToRect(design.vscroll2));
}

// Positions are relative to frame1_, in a column from x = 8 to about x = 176, and the last row
// ends at y = 525. PanelBarMoved can thus scroll the whole panel by moving one widget. The signals
// are not connected yet, so the values set here reach no handler; ConnectHandlers and Load make up
// for that.
void MainWindow::BuildOptionsPanel(QWidget* client) {
  frame1_ = new QWidget(client);
  frame1_->setObjectName(QStringLiteral("Frame1"));
  frame1_->setGeometry(ToRect(DesignGeometry().panel));
  QWidget* panel = frame1_;

  MakeHeading(QStringLiteral("V O L B Y"), panel, "Label20", 88, 8,
              QStringLiteral("Obsahuje funkce pro vykreslování a změny proměnných"));
  command4_ = MakeButton(QStringLiteral("Čítače"), panel, "Command4", 8, 24, 49, 25,
                         QStringLiteral("Nastavení přírustku čítačů"));
  command5_ = MakeButton(QStringLiteral("Velikost"), panel, "Command5", 64, 24, 49, 25);
  command1_ = MakeButton(QStringLiteral("START"), panel, "Command1", 8, 56, 49, 25,
                         QStringLiteral("Start rendrování"));
  // Qt acts on the default mark only inside dialogs. In this window keyPressEvent turns Return
  // into a click on START.
  command1_->setDefault(true);
  command2_ = MakeButton(QStringLiteral("STOP"), panel, "Command2", 64, 56, 49, 25,
                         QStringLiteral("Stop rendrování"));
  // STOP starts disabled because nothing is being drawn yet. The enabled state also guards the
  // keyboard: keyPressEvent clicks STOP on Escape only while the button is enabled.
  command2_->setEnabled(false);
  command3_ = MakeButton(QStringLiteral("ERASE"), panel, "Command3", 120, 56, 57, 25,
                         QStringLiteral("Vymazat plochu"));

  check2_ = new CheckBox(QStringLiteral("Auto redraw"), panel);
  check2_->setObjectName(QStringLiteral("Check2"));
  check2_->setToolTip(QStringLiteral("Překreslování"));
  check2_->SetValue(1);
  Place(check2_, 8, 88, 89, 17);

  label8_ = MakeLabel(QStringLiteral("Bod X = 0   Bod Y = 0"), panel, "Label8", 8, 104,
                      QStringLiteral("Souřadnice aktuálně vykresllovaného bodu"));
  // The label was measured for the short text with two zeros. It is widened to 168, up to x = 176,
  // so that larger coordinates are not cut off.
  label8_->resize(168, label8_->height());

  auto* line21 = new LineControl(QColor(255, 0, 0), panel);
  line21->setObjectName(QStringLiteral("Line21"));
  line21->SetLine(8, 120, 176, 120);
  auto* line22 = new LineControl(QColor(255, 0, 0), panel);
  line22->setObjectName(QStringLiteral("Line22"));
  line22->SetLine(8, 123, 176, 123);

  label1_ = MakeLabel(QStringLiteral("Velikost : 32x32"), panel, "Label1", 8, 128,
                      QStringLiteral("Velikost plochy v pixelech"));
  QFont bold = label1_->font();
  bold.setBold(true);
  label1_->setFont(bold);
  QPalette red = label1_->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  label1_->setPalette(red);
  // The bold font is set after the label was measured, so the height is asked for again. The fixed
  // width leaves room for sizes longer than the starting text, which Inicializace replaces.
  label1_->resize(168, label1_->sizeHint().height());

  MakeHeading(QStringLiteral("STŘED"), panel, "Label2", 124, 139,
              QStringLiteral("Zadání středu vykreslovací plochy"));
  BuildCentreGroup(panel);

  MakeHeading(QStringLiteral("X algoritmus"), panel, "Label5", 72, 200);
  // The boxes are counted from 1, and slot 0 of the array is not filled here. 1 and 2 hold the X
  // and Y formulas, 3 the colour scheme, 4 to 6 the red, green and blue channels, 7 and 8 the X
  // and Y deviations. RecipeSettings stores the boxes in this order, so renumbering them would
  // change what a recipe means.
  combo_[1] = new ComboBox(panel);
  combo_[1]->setToolTip(QStringLiteral("Algoritmus pro výpočet polohy bodu v ose X"));
  Place(combo_[1], 8, 216, 169, 21);
  MakeHeading(QStringLiteral("Y algoritmus"), panel, "Label6", 72, 240);
  combo_[2] = new ComboBox(panel);
  combo_[2]->setToolTip(QStringLiteral("Algoritmus pro výpočet polohy bodu v ose Y"));
  Place(combo_[2], 8, 256, 169, 21);
  MakeHeading(QStringLiteral("Algoritmus barev"), panel, "Label7", 40, 280);
  combo_[3] = new ComboBox(panel);
  combo_[3]->setToolTip(QStringLiteral("Přednastavená barevná schémata"));
  Place(combo_[3], 8, 296, 169, 21);
  // These texts stand only until Load runs ResetDefaults, which sets the boxes again from the
  // default texts and fills their lists.
  combo_[1]->SetText(QStringLiteral("1 - Sin(C1)"));
  combo_[2]->SetText(QStringLiteral("1 - Sin(C1)"));
  combo_[3]->SetText(QStringLiteral("1 - RGB(255,255,255) bílá"));

  check1_ = new CheckBox(QStringLiteral("Vlastní barvy"), panel);
  check1_->setObjectName(QStringLiteral("Check1"));
  check1_->setToolTip(QStringLiteral("Použít pro každou barvu jiný algoritmus"));
  Place(check1_, 8, 320, 89, 13);
  // The caption may need more than the 89 by 13 pixels of the design. The box takes its natural
  // size and is centred on the old row: with a height of 17 it moves to 320 + (13 - 17) / 2 = 318.
  // The bracket below starts from its right edge, so this has to happen first.
  check1_->adjustSize();
  check1_->move(8, 320 + (13 - check1_->height()) / 2);

  const char* channelLabels[] = {"Label13", "Label14", "Label15"};
  const QString channelCaptions[] = {QStringLiteral("R :"), QStringLiteral("G :"),
                                     QStringLiteral("B :")};
  const QString channelTips[] = {QStringLiteral("Algoritmus pro červenou barvu"),
                                 QStringLiteral("Algoritmus pro zelenou barvu"),
                                 QStringLiteral("Algoritmus pro modrou barvu")};
  for (int i = 0; i < 3; ++i) {
    // The rows start at 336, 360 and 384, and the labels sit 4 pixels lower to line up with the
    // text in the boxes. The bracket drawn after the loop ends at 394, about the middle of the
    // last box, so a change of the row step has to move that end too.
    const int y = 336 + 24 * i;
    QLabel* label = MakeLabel(channelCaptions[i], panel, channelLabels[i], 8, y + 4);
    Q_UNUSED(label);
    ComboBox* box = new ComboBox(panel);
    box->setToolTip(channelTips[i]);
    box->SetText(QString::fromUtf8(kDefaultChannelText.data(),
                                   static_cast<int>(kDefaultChannelText.size())));
    // The channel boxes start disabled to match the unticked check box. CustomColoursClicked later
    // switches them against the colour scheme box.
    box->setEnabled(false);
    Place(box, 24, y, 145, 21);
    combo_[4 + i] = box;
  }
  // The bracket that joins the channel boxes to "Vlastní barvy".
  auto* line11 = new LineControl(QColor(0, 0, 0), panel);
  line11->setObjectName(QStringLiteral("Line11"));
  line11->SetLine(check1_->geometry().right() + 4, 326, 173, 326);
  auto* line12 = new LineControl(QColor(0, 0, 0), panel);
  line12->setObjectName(QStringLiteral("Line12"));
  line12->SetLine(173, 326, 173, 394);

  MakeHeading(QStringLiteral("Velikost X"), panel, "Label9", 80, 408);
  slider1_ = new Slider(kZoomMin, kZoomMax, 100, 1, 5, panel);
  slider1_->setObjectName(QStringLiteral("Slider1"));
  slider1_->setToolTip(QStringLiteral("Zvětšení fraktálu v ose X"));
  Place(slider1_, 8, 421, 169, 14);
  label10_ = MakeLabel(QStringLiteral("Zvětšení 100x"), panel, "Label10", 16, 434);
  // Aligned to the right in a fixed width, the caption ends at x = 172 whatever the number of
  // digits, and its left part stays free for the check box made next.
  label10_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label10_->resize(156, label10_->height());
  // While this box is ticked, ZoomMoved copies the moved slider's value to the other one. It lies
  // partly on the area of label10_, so it is created after the label: Qt stacks later siblings on
  // top, and the box stays visible and clickable.
  check3_ = new CheckBox(QStringLiteral("APE"), panel);
  check3_->setObjectName(QStringLiteral("Check3"));
  Place(check3_, 8, 436, 49, 15);

  MakeHeading(QStringLiteral("Velikost Y"), panel, "Label11", 80, 450);
  slider2_ = new Slider(kZoomMin, kZoomMax, 100, 1, 5, panel);
  slider2_->setObjectName(QStringLiteral("Slider2"));
  slider2_->setToolTip(QStringLiteral("Zvětšení fraktálu v ose Y"));
  Place(slider2_, 8, 463, 169, 14);
  label12_ = MakeLabel(QStringLiteral("Zvětšení 100x"), panel, "Label12", 16, 476);
  label12_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label12_->resize(156, label12_->height());

  MakeHeading(QStringLiteral("Odchylka ±"), panel, "Label17", 88, 488);
  MakeLabel(QStringLiteral("X :"), panel, "Label18", 8, 508);
  combo_[7] = new ComboBox(panel);
  combo_[7]->setToolTip(QStringLiteral("Náhodná odchylka v ose X"));
  combo_[7]->SetText(QStringLiteral("0"));
  Place(combo_[7], 24, 504, 65, 21);
  MakeLabel(QStringLiteral("Y :"), panel, "Label19", 96, 508);
  combo_[8] = new ComboBox(panel);
  combo_[8]->setToolTip(QStringLiteral("Náhodná odchylka v ose Y"));
  combo_[8]->SetText(QStringLiteral("0"));
  Place(combo_[8], 112, 504, 65, 21);

  // The names can be given in one loop only here, once the eight boxes have been created.
  for (int i = 1; i <= 8; ++i) {
    combo_[i]->setObjectName(QStringLiteral("Combo%1").arg(i));
  }
}

// The centre controls have a frame of their own, so their coordinates count from its corner at
// (16, 152) in the panel. The automatic option is selected at the start, and for that reason both
// text boxes begin disabled; AutomaticCentreClicked and ManualCentreClicked keep the two in step
// afterwards.
void MainWindow::BuildCentreGroup(QWidget* panel) {
  auto* frame3 = new QWidget(panel);
  frame3->setObjectName(QStringLiteral("Frame3"));
  frame3->setGeometry(16, 152, 161, 41);

  option1_ = new OptionButton(QStringLiteral("Automaticky"), frame3);
  option1_->setObjectName(QStringLiteral("Option1"));
  option1_->setToolTip(QStringLiteral("Střed je uprostřed plochy"));
  option1_->Select();
  Place(option1_, 0, 0, 89, 15);
  option2_ = new OptionButton(QStringLiteral("Manuálně"), frame3);
  option2_->setObjectName(QStringLiteral("Option2"));
  option2_->setToolTip(QStringLiteral("Manuální nastavení středu"));
  Place(option2_, 0, 24, 89, 17);

  auto* line4 = new LineControl(kRuleColour, frame3);
  line4->setObjectName(QStringLiteral("Line4"));
  line4->SetLine(90, 8, 90, 32);

  // The boxes take a five-digit centre (a canvas up to 32767 wide).
  MakeLabel(QStringLiteral("X :"), frame3, "Label3", 93, 2);
  text1_ = new TextBox(frame3);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setAlignment(Qt::AlignCenter);
  text1_->SetText(QStringLiteral("000"));
  text1_->setEnabled(false);
  Place(text1_, 107, 0, 42, 19);
  QFont boxFont = text1_->font();
  // The smaller font is what lets five digits fit into 42 pixels. The geometry is already fixed by
  // then, so the font does not change the size of the box.
  boxFont.setPixelSize(10);
  text1_->setFont(boxFont);
  MakeLabel(QStringLiteral("Y :"), frame3, "Label4", 93, 24);
  text2_ = new TextBox(frame3);
  text2_->setObjectName(QStringLiteral("Text2"));
  text2_->setAlignment(Qt::AlignCenter);
  text2_->SetText(QStringLiteral("000"));
  text2_->setEnabled(false);
  Place(text2_, 107, 21, 42, 19);
  text2_->setFont(boxFont);

  // The upper pair of picture buttons, plus over minus, changes X and the lower pair changes Y.
  // They stay enabled in automatic mode as well; NudgeCentre ignores the click there.
  image1_ = new PictureButton(PlusPicture(), frame3);
  image1_->setObjectName(QStringLiteral("Image1"));
  Place(image1_, 152, 0, 8, 8);
  image2_ = new PictureButton(MinusPicture(), frame3);
  image2_->setObjectName(QStringLiteral("Image2"));
  Place(image2_, 152, 8, 8, 6);
  image4_ = new PictureButton(PlusPicture(), frame3);
  image4_->setObjectName(QStringLiteral("Image4"));
  Place(image4_, 152, 24, 8, 8);
  image5_ = new PictureButton(MinusPicture(), frame3);
  image5_->setObjectName(QStringLiteral("Image5"));
  Place(image5_, 152, 32, 8, 6);
}

void MainWindow::ConnectHandlers() {
  connect(command1_, &QPushButton::clicked, this, &MainWindow::StartClicked);
  connect(command2_, &QPushButton::clicked, this, &MainWindow::StopClicked);
  connect(command3_, &QPushButton::clicked, this, &MainWindow::EraseClicked);
  connect(command4_, &QPushButton::clicked, this, &MainWindow::CountersClicked);
  connect(command5_, &QPushButton::clicked, this, &MainWindow::PictureSizeClicked);
  connect(check1_, &CheckBox::Click, this, &MainWindow::CustomColoursClicked);
  connect(check2_, &CheckBox::Click, this, &MainWindow::AutoRedrawClicked);
  connect(option1_, &OptionButton::Click, this, &MainWindow::AutomaticCentreClicked);
  connect(option2_, &OptionButton::Click, this, &MainWindow::ManualCentreClicked);
  connect(text1_, &TextBox::Change, this, &MainWindow::CentreXChanged);
  connect(text2_, &TextBox::Change, this, &MainWindow::CentreYChanged);
  // The lambda hands NudgeCentre the parameter itself, by reference, together with the box that
  // shows it. Box and axis have to match, since NudgeCentre writes to both.
  connect(image1_, &PictureButton::Click, this,
          [this] { NudgeCentre(text1_, params_.CenterX, 1.0f); });
  connect(image2_, &PictureButton::Click, this,
          [this] { NudgeCentre(text1_, params_.CenterX, -1.0f); });
  connect(image4_, &PictureButton::Click, this,
          [this] { NudgeCentre(text2_, params_.CenterY, 1.0f); });
  connect(image5_, &PictureButton::Click, this,
          [this] { NudgeCentre(text2_, params_.CenterY, -1.0f); });

  // Both sliders share ZoomMoved with their roles swapped. Scroll and Change are both connected,
  // so the zoom follows while the slider is dragged as well as when its value is set.
  auto zoomX = [this] { ZoomMoved(slider1_, slider2_, params_.ZoomX, label10_); };
  auto zoomY = [this] { ZoomMoved(slider2_, slider1_, params_.ZoomY, label12_); };
  connect(slider1_, &Slider::Scroll, this, zoomX);
  connect(slider1_, &Slider::Change, this, zoomX);
  connect(slider2_, &Slider::Scroll, this, zoomY);
  connect(slider2_, &Slider::Change, this, zoomY);

  for (int i = 1; i <= 8; ++i) {
    connect(combo_[i], &ComboBox::Change, this, &MainWindow::BoxTextChanged);
  }

  // The three bars are connected for Scroll and Change too. CanvasBarMoved finds out from sender()
  // which canvas bar has moved, so it depends on being called through these connections.
  connect(hscroll1_, &ScrollBar::Change, this, &MainWindow::CanvasBarMoved);
  connect(hscroll1_, &ScrollBar::Scroll, this, &MainWindow::CanvasBarMoved);
  connect(vscroll1_, &ScrollBar::Change, this, &MainWindow::CanvasBarMoved);
  connect(vscroll1_, &ScrollBar::Scroll, this, &MainWindow::CanvasBarMoved);
  connect(vscroll2_, &ScrollBar::Change, this, &MainWindow::PanelBarMoved);
  connect(vscroll2_, &ScrollBar::Scroll, this, &MainWindow::PanelBarMoved);

  connect(menuReset_, &QAction::triggered, this, &MainWindow::ResetDefaults);
  connect(menuKonec_, &QAction::triggered, this, &MainWindow::EndProgram);
  connect(menuSavePicture_, &QAction::triggered, this, &MainWindow::SavePictureClicked);
  connect(menuBarvaPozadi_, &QAction::triggered, this, &MainWindow::BackgroundColourClicked);
  connect(menuVelikostPicture_, &QAction::triggered, this, &MainWindow::PictureSizeClicked);

  // The pass inputs start from the design texts and states.
  CustomColoursClicked();
  // The boxes were filled before they were connected, so no signal has told the handlers about the
  // starting state. Both handlers are therefore called once by hand.
  BoxTextChanged();
}

// Tells the tracker that the canvas holds no figure now, along with the parameters, the drawing
// state and the random generator as they stand at this moment. PictureRecipe later asks the same
// tracker, so a command that empties the canvas has to call this.
void MainWindow::CanvasEmptied() { tracker_.CanvasEmptied(params_, state_, random_); }

// The generator is seeded before CanvasEmptied, because that call passes the generator to the
// tracker and must pass it in its seeded state. The seed comes from the clock, so two runs
// normally differ. ResetDefaults comes in between, as it gives the canvas its size.
void MainWindow::Load() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  random_.Seed(static_cast<std::uint64_t>(now));
  ResetDefaults();
  CanvasEmptied();
}

}  // namespace kresmar
