// Opening a picture: reading and checking the file, and the window taking
// on its settings, its pixels and the drawing's state at the save.
#include "ui/main/open_picture.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <cassert>
#include <charconv>
#include <utility>

#include "canvas/canvas.h"
#include "canvas/picture_file.h"
#include "canvas/pixel_rules.h"
#include "engine/numbers.h"
#include "ui/controls/controls.h"
#include "ui/dialogs/counter_dialog.h"
#include "ui/main/main_window.h"

namespace kresmar {

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString SideText(double side) { return QString::number(side, 'f', 0); }

// A centre as a box text that the box reads back as exactly this number:
// the shortest form that does, with "." as the decimal point, which the box
// takes whatever the locale.
QString CentreText(float centre) {
  char buffer[64];
  for (const int precision : {0, 9}) {
    const auto written = precision == 0 ? std::to_chars(buffer, buffer + sizeof buffer, centre)
                                        : std::to_chars(buffer, buffer + sizeof buffer, centre,
                                                        std::chars_format::general, precision);
    const std::string text(buffer, written.ptr);
    if (ToSingle(TextToNumber(text)) == centre) return QString::fromStdString(text);
  }
  return QString::number(static_cast<double>(centre), 'g', 9);
}

}  // namespace

PictureOpenResult ReadPictureToOpen(const QString& fileName) {
  return ReadPictureToOpen(FileName::FromText(fileName));
}

PictureOpenResult ReadPictureToOpen(const FileName& fileName) {
  const auto refuse = [](const QString& reason) -> PictureOpenResult { return Unexpected(reason); };
  const FileKind kind = KindOfFile(fileName);
  if (kind == FileKind::Missing) return refuse(QStringLiteral("Soubor neexistuje."));
  // A FIFO or a device would keep the window waiting for data.
  if (kind != FileKind::Regular) return refuse(QStringLiteral("Soubor není obyčejný soubor."));

  const RecipeReadResult chunk = ReadPictureRecipe(fileName);
  if (!chunk) return refuse(chunk.error().reason);
  RecipeParseResult parsed = ReadRecipe(chunk->toStdString());
  if (!parsed) {
    return refuse(QStringLiteral("Recept obrázku je chybný: %1").arg(FromUtf8(parsed.error())));
  }
  Recipe& recipe = *parsed;
  if (!recipe.atSave) {
    return refuse(QStringLiteral(
        "Recept obrázku neříká, kde kreslení skončilo (chybí v něm pole Draws), takže v "
        "kreslení nelze pokračovat. Obrázek uložila starší verze programu."));
  }
  if (recipe.scaled) {
    return refuse(QStringLiteral(
        "Obrázek nakreslil vykreslovač zvětšený (pole Scale receptu), s jeho zvětšením okno "
        "v kreslení pokračovat neumí."));
  }
  const CanvasResult size = Canvas::CheckSize(recipe.pictureWidth, recipe.pictureHeight);
  if (!size) return refuse(QStringLiteral("Velikost obrázku v receptu: %1").arg(size.error()));

  QFile file;
  if (const Result<void, QString> opened = OpenForReading(fileName, file); !opened) {
    return refuse(QStringLiteral("Obrázek PNG nelze načíst: %1").arg(opened.error()));
  }
  QImageReader reader(&file, "png");
  // The largest canvas is larger than the reader allows by default.
  reader.setAllocationLimit(static_cast<int>(Canvas::kMaxPixels * 4 / (1024 * 1024)) + 64);
  const double width = CanvasAreaSide(recipe.pictureWidth);
  const double height = CanvasAreaSide(recipe.pictureHeight);
  const QSize stored = reader.size();
  if (stored.isValid() && (stored.width() != width || stored.height() != height)) {
    return refuse(QStringLiteral("Obrázek má %1 × %2 bodů, jeho recept ale %3 × %4 "
                                 "(pole PictureWidth a PictureHeight).")
                      .arg(stored.width())
                      .arg(stored.height())
                      .arg(SideText(width), SideText(height)));
  }
  QImage image = reader.read();
  if (image.isNull()) {
    return refuse(QStringLiteral("Obrázek PNG nelze načíst: %1").arg(reader.errorString()));
  }
  if (image.width() != width || image.height() != height) {
    return refuse(QStringLiteral("Obrázek má %1 × %2 bodů, jeho recept ale %3 × %4 "
                                 "(pole PictureWidth a PictureHeight).")
                      .arg(image.width())
                      .arg(image.height())
                      .arg(SideText(width), SideText(height)));
  }
  image = image.convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return refuse(QStringLiteral("Na obrázek této velikosti není dost paměti."));
  return PictureToOpen{std::move(recipe), std::move(image)};
}

bool DragBringsFiles(const QMimeData* data) { return data != nullptr && data->hasUrls(); }

FileName LocalFileOfUrl(const QUrl& url) {
#if defined(_WIN32)
  return FileName::FromText(url.toLocalFile());
#else
  // The URL's path keeps, percent-encoded, the bytes that are no UTF-8;
  // toLocalFile() would turn them into U+FFFD.
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0)
    return FileName::FromText(url.toLocalFile());
  return FileName::FromSystem(
      QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
}

FileName PictureFileOfDrag(const QMimeData* data) {
  if (!DragBringsFiles(data)) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const FileName fileName = LocalFileOfUrl(urls.front());
  if (KindOfFile(fileName) != FileKind::Regular) return {};
  QFile file;
  if (!OpenForReading(fileName, file)) return {};
  const QByteArray start = file.read(8);
  return start == QByteArray(kPngSignature, 8) ? fileName : FileName();
}

QString ChangedPictureNote() {
  return QStringLiteral(
      "Obrázek nebyl nakreslen s jedním nastavením: jeho recept popisuje nastavení při "
      "uložení.");
}

// ---------------------------------------------------------------------------
// The window's side

void MainWindow::OpenPicture(const QString& fileName) { OpenPicture(FileName::FromText(fileName)); }

void MainWindow::OpenPicture(const FileName& fileName) {
  const QString shownName = QDir::toNativeSeparators(fileName.Text());
  PictureOpenResult read = ReadPictureToOpen(fileName);
  if (!read) return ShowOpenRefusal(shownName, read.error());
  // What needs memory comes first, so that a picture that cannot have it
  // leaves the window as it was: the layers for the canvas (a screen layer
  // too when the picture was drawn with "Auto redraw" off), then the
  // canvas's new size.
  PictureLayersResult layers =
      Canvas::MakePictureLayers(std::move(read->image), !read->recipe.autoRedraw);
  if (!layers) return ShowOpenRefusal(shownName, layers.error());
  auto picture = std::make_shared<PictureToShow>(
      PictureToShow{shownName, std::move(read->recipe), std::move(*layers)});
  const CanvasResult sized =
      canvas_->SetSize(picture->recipe.pictureWidth, picture->recipe.pictureHeight);
  if (!sized) return ShowOpenRefusal(shownName, sized.error());
  StopClicked();
  if (loopRunning_) {
    // The pass in hand still plots its point; the picture comes once the
    // loop has left, so that no pass of the old drawing follows it.
    pendingPicture_ = std::move(picture);
    return;
  }
  ApplyPicture(*picture);
}

void MainWindow::ShowOpenRefusal(const QString& fileName, const QString& reason) {
  ShowMessage(QMessageBox::Critical, QStringLiteral("Chyba"),
              QStringLiteral("Obrázek nelze otevřít.\n%1\n%2").arg(fileName, reason));
}

void MainWindow::ApplyPendingPicture() {
  if (!pendingPicture_) return;
  const std::shared_ptr<PictureToShow> picture = std::move(pendingPicture_);
  pendingPicture_.reset();
  if (!ending_) ApplyPicture(*picture);
}

void MainWindow::ApplyPicture(PictureToShow& picture) {
  const Recipe& recipe = picture.recipe;
  // The canvas took the picture's size when it was opened. Should the loop
  // have changed it again before it left ("Reset", the picture size), it
  // takes it once more before any setting changes.
  const CanvasResult sized = canvas_->SetSize(recipe.pictureWidth, recipe.pictureHeight);
  if (!sized) return ShowOpenRefusal(picture.fileName, sized.error());
  // The counter dialog shows the settings it loaded; it loads them again
  // when it is next opened.
  if (form2_ != nullptr) form2_->close();

  // What the counter dialog and the picture size dialog would write.
  params_.Increment1 = recipe.increment1;
  params_.Increment2 = recipe.increment2;
  params_.Counter1StepText = recipe.counter1StepText;
  params_.Counter2StepText = recipe.counter2StepText;
  params_.Counter1Multiplier = recipe.counter1Multiplier;
  params_.Counter2Multiplier = recipe.counter2Multiplier;
  params_.PictureWidth = recipe.pictureWidth;
  params_.PictureHeight = recipe.pictureHeight;
  Inicializace();

  // The zoom link stays as it is, but is not to carry one slider's value
  // over to the other while both are set.
  const int linked = check3_->Value();
  check3_->SetValue(0);
  slider1_->SetValue(static_cast<int>(recipe.zoomX));
  slider2_->SetValue(static_cast<int>(recipe.zoomY));
  check3_->SetValue(linked);

  for (int i = 1; i <= 8; ++i) combo_[i]->SetText(FromUtf8(recipe.boxes[i - 1]));
  check1_->SetValue(recipe.customColours ? 1 : 0);

  if (recipe.manualCentre) {
    text1_->SetText(CentreText(recipe.centreX));
    text2_->SetText(CentreText(recipe.centreY));
    option2_->Select();
  } else {
    option1_->Select();
  }

  // "Auto redraw" goes off as after the user's "Yes" to its warning: the
  // picture was drawn that way.
  openingPicture_ = true;
  check2_->SetValue(recipe.autoRedraw ? 1 : 0);
  openingPicture_ = false;

  canvas_->SetBackgroundColor(recipe.background);
  // The layers are of the canvas's size, made sure of above, and were made
  // with their memory: the canvas takes them as they are.
  [[maybe_unused]] const CanvasResult shown = canvas_->ShowPicture(std::move(picture.layers));
  assert(shown.has_value());

  ResumeAtSave(recipe, params_, state_, random_);
  // Last, so that the changes above count as the picture's own.
  tracker_.ResumeFrom(recipe);
  RefreshScreen();

  if (recipe.changed) {
    ShowMessage(QMessageBox::Information, QStringLiteral("Kresmar"), ChangedPictureNote());
  }
}

bool MainWindow::PictureDragEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!DragBringsFiles(drag->mimeData())) return false;  // text for a box
      if (PictureFileOfDrag(drag->mimeData()).IsEmpty()) {
        drag->ignore();
      } else {
        drag->acceptProposedAction();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!DragBringsFiles(drop->mimeData())) return false;
      const FileName fileName = PictureFileOfDrag(drop->mimeData());
      if (fileName.IsEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // Opened once the drop is over, so that a message box does not keep
      // the dragging program waiting.
      QMetaObject::invokeMethod(
          this, [this, fileName] { OpenPicture(fileName); }, Qt::QueuedConnection);
      return true;
    }
    default:
      return false;
  }
}

void MainWindow::AcceptPictureDrops() {
  setAcceptDrops(true);
  // The text boxes take drops of their own; a picture dropped on one is
  // still the window's.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(this);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!PictureDragEvent(event)) event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!PictureDragEvent(event)) event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!PictureDragEvent(event)) event->ignore();
}

void MainWindow::ShowMessage(int icon, const QString& title, const QString& text) {
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text, QMessageBox::Ok, this);
  box.exec();
}

}  // namespace kresmar
