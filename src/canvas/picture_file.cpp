#include "canvas/picture_file.h"

#include "canvas/png_chunk.h"
#include "canvas/strip_png.h"

#include <algorithm>

#include <QFile>
#include <QImageWriter>
#include <QStringDecoder>
#include <new>

#include "engine/recipe.h"

namespace kresmar {

namespace {

// A Czech sentence for the user, with the system's own words after it.
QString Reason(const QString& what, const QString& detail) {
  return detail.isEmpty() ? what + QLatin1Char('.') : QStringLiteral("%1: %2").arg(what, detail);
}

thread_local int tQuiet = 0;
QtMessageHandler gEarlierHandler = nullptr;

void PassOnUnlessQuiet(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (tQuiet == 0 && gEarlierHandler != nullptr) gEarlierHandler(type, context, text);
}

QString NoMemory() { return QStringLiteral("není dost paměti"); }

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureSize = 8;
// PNG chunk lengths are at most 2^31 - 1.
constexpr quint32 kMaxChunkLength = 0x7fffffffU;
// Blocks in which files are written and read.
constexpr qsizetype kBlock = 64 * 1024;

void AppendBigEndian(QByteArray& out, quint32 value) {
  out.append(static_cast<char>(value >> 24));
  out.append(static_cast<char>(value >> 16));
  out.append(static_cast<char>(value >> 8));
  out.append(static_cast<char>(value));
}

quint32 BigEndian(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (quint32{u[0]} << 24) | (quint32{u[1]} << 16) | (quint32{u[2]} << 8) | u[3];
}

QByteArray RecipeChunk(const QByteArray& recipe) {
  QByteArray data(kRecipeKeyword);
  // Keyword end, not compressed, method 0, no language, no translated keyword.
  data.append("\0\0\0\0\0", 5);
  data.append(recipe);
  const std::vector<unsigned char> chunk = PngChunk("iTXt", data.constData(), data.size());
  return QByteArray(reinterpret_cast<const char*>(chunk.data()), qsizetype(chunk.size()));
}

// The device the image writer writes to: passes the bytes on to the save
// file in blocks. Given a chunk to insert, it walks the chunk headers of
// the PNG going through and puts the chunk in just before the first IDAT,
// where readers that stop at the image data still find it. An unbuffered
// file with each short write retried reports the system's reason (a full
// disk among them); a buffered one turns a short write into an error
// without a reason. Once the file has failed, the rest of the picture is
// taken and dropped: an image writer told of the failure midway breaks off
// in a way that loses memory (Qt's PNG writer leaks its row buffer when
// libpng gives up).
class FileSink final : public QIODevice {
 public:
  FileSink(QFileDevice& file, QByteArray insert) : file_(file), insert_(std::move(insert)) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    pending_.reserve(2 * kBlock);
  }
  bool isSequential() const override { return true; }

  // The failure of the file, in the system's words; empty while none.
  bool Failed() const { return failed_; }
  QString Failure() const { return failure_; }
  // Whether the chunk to insert is still waiting for the image data.
  bool Waiting() const { return !insert_.isEmpty() && !inserted_; }

  // Writes what is pending.
  bool Finish() { return !failed_ && Pass(pending_.constData(), pending_.size()); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // Called from inside libpng, which no exception may cross: running short
  // of memory fails the file like a failed write.
  qint64 writeData(const char* data, qint64 size) override {
    if (failed_) return size;
    try {
      pending_.append(data, size);
    } catch (const std::bad_alloc&) {
      failed_ = true;
      failure_ = NoMemory();
      pending_.clear();
      return size;
    }
    if (Waiting()) FindImageData();
    if (pending_.size() >= kBlock) {
      // Before the image data is found, only what lies before the next
      // chunk's header may go.
      const qsizetype ready =
          Waiting() ? qMin(pending_.size(), qsizetype(next_ - passed_)) : pending_.size();
      if (ready > 0) PassHead(ready);
    }
    return size;
  }

 private:
  // Walks the chunk headers that have come; at the first IDAT passes what
  // comes before it, then the chunk to insert.
  void FindImageData() {
    for (;;) {
      const qint64 at = next_ - passed_;  // within pending_
      if (at < 0 || pending_.size() < at + 8) return;
      const char* header = pending_.constData() + at;
      if (QByteArrayView(header + 4, 4) == QByteArrayView("IDAT")) {
        if (PassHead(at)) inserted_ = Pass(insert_.constData(), insert_.size());
        return;
      }
      next_ += 12 + qint64{BigEndian(header)};
    }
  }

  // Passes the first `size` pending bytes on.
  bool PassHead(qsizetype size) {
    if (!Pass(pending_.constData(), size)) {
      pending_.clear();
      return false;
    }
    pending_.remove(0, size);
    passed_ += size;
    return true;
  }

  bool Pass(const char* data, qint64 size) {
    while (size > 0) {
      const qint64 written = file_.write(data, size);
      if (written <= 0) {
        failed_ = true;
        failure_ = file_.errorString();
        return false;
      }
      data += written;
      size -= written;
    }
    return true;
  }

  QFileDevice& file_;
  const QByteArray insert_;
  QByteArray pending_;
  qint64 passed_ = 0;             // bytes passed on before pending_
  qint64 next_ = kSignatureSize;  // where the next chunk not yet looked at starts
  bool inserted_ = false;
  bool failed_ = false;
  QString failure_;
};

}  // namespace

bool IsUtf8(QByteArrayView text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = decoder.decode(text);  // decodes only when taken
  return !decoder.hasError();
}

QuietQtLog::QuietQtLog() {
  static const bool installed = [] {
    gEarlierHandler = qInstallMessageHandler(PassOnUnlessQuiet);
    return true;
  }();
  Q_UNUSED(installed);
  ++tQuiet;
}

QuietQtLog::~QuietQtLog() { --tQuiet; }

quint32 Crc32(QByteArrayView bytes, quint32 crc) {
  return Crc32(bytes.data(), static_cast<std::size_t>(bytes.size()), crc);
}

namespace {

const QString& WriteFailed() {
  static const QString text = QStringLiteral("Zápis do souboru selhal");
  return text;
}

// Writes the picture into an open file; on failure the reason's detail.
bool WritePictureInto(QFileDevice& file, const QImage& image, PictureFormat format,
                      const QByteArray& recipe, int dpi, int compression, unsigned threads,
                      QString& detail) {
  const bool withRecipe = format == PictureFormat::Png && !recipe.isEmpty();
  FileSink sink(file, withRecipe ? RecipeChunk(recipe) : QByteArray());
  QImageWriter writer(
      &sink, format == PictureFormat::Png ? QByteArrayLiteral("PNG") : QByteArrayLiteral("BMP"));
  // Qt's PNG writer takes the zlib level as a quality: level (100 -
  // quality) * 9 / 91, rounded down; this is the quality of `compression`.
  const int level = std::clamp(compression, 0, kMaxPngCompression);
  writer.setQuality(100 - (91 * level + 8) / 9);
  // The resolution goes on a second image over the same pixels: setting it
  // on a copy would copy them all.
  QImage withResolution(const_cast<uchar*>(image.constBits()), image.width(), image.height(),
                        image.bytesPerLine(), image.format());
  withResolution.setColorTable(image.colorTable());
  withResolution.setDotsPerMeterX(DotsPerMetre(dpi));
  withResolution.setDotsPerMeterY(DotsPerMetre(dpi));
  bool written = false;
  if (format == PictureFormat::Png && threads > 0 &&
      (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGBX64)) {
    written =
        WriteStripPng(sink, image, DotsPerMetre(dpi), level, threads).has_value() && !sink.Failed();
  } else {
    const QuietQtLog quiet;
    written = writer.write(withResolution) && !sink.Failed();
  }
  if (sink.Failed()) {
    detail = sink.Failure();
  } else if (!written) {
    // Qt says "Unknown error" whenever libpng gives up, which it does when
    // it runs short of memory.
    detail = image.isNull() ? QStringLiteral("obrázek je prázdný")
                            : QStringLiteral(
                                  "obrázek nelze zakódovat, nejspíš pro nedostatek "
                                  "paměti");
  }
  if (written && sink.Waiting()) {
    written = false;
    detail = QStringLiteral("obrázek PNG nemá blok IDAT");
  }
  if (written) {
    written = sink.Finish() && file.flush() && file.error() == QFileDevice::NoError;
    detail = sink.Failed() ? sink.Failure() : file.errorString();
  }
  return written;
}

PictureResult RecipeTooLong() {
  return Unexpected(
      Reason(WriteFailed(), QStringLiteral("recept je delší než %1 bajtů").arg(kMaxRecipeBytes)));
}

}  // namespace

int DotsPerMetre(int dpi) { return qRound(dpi / 0.0254); }

PictureResult SavePicture(const QImage& image, const FileName& fileName, PictureFormat format,
                          const QByteArray& recipe, int dpi, int compression, unsigned threads,
                          PipeReader reader) {
  if (format == PictureFormat::Png && recipe.size() > kMaxRecipeBytes) return RecipeTooLong();
  try {
    ReplacingFile file(fileName, reader);
    if (!file.Open()) {
      return Unexpected(
          Reason(QStringLiteral("Soubor nelze otevřít pro zápis"), file.ErrorString()));
    }
    QString detail;
    if (!WritePictureInto(file.Device(), image, format, recipe, dpi, compression, threads,
                          detail)) {
      file.Cancel();
      return Unexpected(Reason(WriteFailed(), detail));
    }
    if (!file.Commit()) {
      return Unexpected(Reason(QStringLiteral("Soubor nelze dokončit"), file.ErrorString()));
    }
  } catch (const std::bad_alloc&) {
    // The file has gone with the stack; the reason needs no memory to speak of.
    return Unexpected(Reason(WriteFailed(), NoMemory()));
  }
  return {};
}

PictureResult SavePicture(const QImage& image, const QString& fileName, PictureFormat format,
                          const QByteArray& recipe, int dpi, int compression, unsigned threads) {
  return SavePicture(image, FileName::FromText(fileName), format, recipe, dpi, compression,
                     threads);
}

PictureResult WritePicture(QFileDevice& file, const QImage& image, PictureFormat format,
                           const QByteArray& recipe, int dpi, int compression, unsigned threads) {
  if (format == PictureFormat::Png && recipe.size() > kMaxRecipeBytes) return RecipeTooLong();
  try {
    QString detail;
    if (!WritePictureInto(file, image, format, recipe, dpi, compression, threads, detail)) {
      return Unexpected(Reason(WriteFailed(), detail));
    }
  } catch (const std::bad_alloc&) {
    return Unexpected(Reason(WriteFailed(), NoMemory()));
  }
  return {};
}

namespace {

RecipeReadResult Failure(RecipeReadError kind, QString reason) {
  return Unexpected(RecipeReadFailure{kind, std::move(reason)});
}

RecipeReadResult Damaged(const QString& detail) {
  return Failure(RecipeReadError::Damaged,
                 QStringLiteral("Obrázek PNG je poškozený: %1.").arg(detail));
}

RecipeReadResult Unreadable(const QIODevice& device) {
  return Failure(RecipeReadError::Unreadable,
                 Reason(QStringLiteral("Soubor nelze přečíst"), device.errorString()));
}

// Reads exactly `size` bytes; false when the device ends first or fails,
// told apart by `failed`.
bool ReadExactly(QIODevice& device, char* out, qint64 size, bool& failed) {
  while (size > 0) {
    const qint64 got = device.read(out, size);
    if (got < 0) failed = true;
    if (got <= 0) return false;
    out += got;
    size -= got;
  }
  return true;
}

bool IsChunkType(const char* type) {
  for (int i = 0; i < 4; ++i) {
    const char c = type[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// The recipe from the data of an iTXt chunk with the keyword "Kresmar"
// (keyword and its NUL already taken off).
RecipeReadResult RecipeFromItxt(QByteArrayView rest) {
  if (rest.size() < 2) return Damaged(QStringLiteral("blok Kresmar je neúplný"));
  const char compressed = rest[0];
  const char method = rest[1];
  rest = rest.sliced(2);
  // Language tag and translated keyword, each ended by NUL.
  for (int field = 0; field < 2; ++field) {
    const qsizetype end = rest.indexOf('\0');
    if (end < 0) return Damaged(QStringLiteral("blok Kresmar je neúplný"));
    rest = rest.sliced(end + 1);
  }
  QByteArray text;
  if (compressed == 0) {
    text = rest.toByteArray();
  } else if (compressed == 1 && method == 0) {
    if (rest.isEmpty()) return Damaged(QStringLiteral("recept nelze rozbalit"));
    if (rest.size() > kMaxCompressedRecipeBytes) {
      return Damaged(QStringLiteral("recept je příliš dlouhý"));
    }
    // qUncompress wants the unpacked size in front; it grows its buffer when
    // the size given is too small, within what the compressed size allows.
    QByteArray packed;
    packed.reserve(rest.size() + 4);
    AppendBigEndian(packed, static_cast<quint32>(kMaxRecipeBytes));
    packed.append(rest);
    const QuietQtLog quiet;
    text = qUncompress(packed);
    if (text.isEmpty()) return Damaged(QStringLiteral("recept nelze rozbalit"));
  } else {
    return Damaged(QStringLiteral("blok Kresmar má neznámou kompresi"));
  }
  if (text.size() > kMaxRecipeBytes) return Damaged(QStringLiteral("recept je příliš dlouhý"));
  if (!IsUtf8(text)) return Damaged(QStringLiteral("recept není text v UTF-8"));
  return text;
}

}  // namespace

RecipeReadResult ReadPngRecipe(QIODevice& device) {
  bool failed = false;
  char signature[kSignatureSize];
  if (!ReadExactly(device, signature, kSignatureSize, failed) ||
      QByteArrayView(signature, kSignatureSize) != QByteArrayView(kPngSignature, kSignatureSize)) {
    if (failed) return Unreadable(device);
    return Failure(RecipeReadError::NotPng, QStringLiteral("Soubor není obrázek PNG."));
  }
  // The most of an iTXt chunk that is kept: keyword, its header and the
  // longest recipe.
  constexpr qint64 kMaxKept = kMaxRecipeBytes + 80 + 4;
  const QString cutOff = QStringLiteral("soubor je zkrácený");
  RecipeReadResult found = Failure(
      RecipeReadError::NoRecipe, QStringLiteral("Obrázek PNG neobsahuje recept programu Kresmar."));
  bool haveRecipe = false;
  QByteArray block(kBlock, Qt::Uninitialized);
  for (;;) {
    char header[8];
    if (!ReadExactly(device, header, 8, failed)) {
      return failed ? Unreadable(device) : Damaged(cutOff);
    }
    const quint32 length = BigEndian(header);
    const char* type = header + 4;
    if (length > kMaxChunkLength || !IsChunkType(type)) {
      return Damaged(QStringLiteral("blok má neplatnou hlavičku"));
    }
    const QByteArrayView typeName(type, 4);
    quint32 crc = Crc32(typeName);
    // The start of an iTXt chunk is kept until its keyword is known; the
    // rest of it only when it is the recipe.
    const bool text = !haveRecipe && typeName == "iTXt";
    QByteArray kept;
    bool keeping = text;
    bool recipeTooLong = false;
    qint64 left = length;
    while (left > 0) {
      const qint64 step = qMin<qint64>(left, kBlock);
      if (!ReadExactly(device, block.data(), step, failed)) {
        return failed ? Unreadable(device) : Damaged(cutOff);
      }
      const QByteArrayView piece(block.constData(), step);
      crc = Crc32(piece, crc);
      if (keeping) {
        if (kept.size() + step > kMaxKept) {
          recipeTooLong = true;
          keeping = false;
        } else {
          kept.append(piece);
        }
        // Another program's text chunk: nothing more of it is needed.
        const qsizetype nul = kept.indexOf('\0');
        if (keeping &&
            (nul >= 0 ? QByteArrayView(kept).first(nul) != kRecipeKeyword : kept.size() > 79)) {
          keeping = false;
          kept.clear();
        }
      }
      left -= step;
    }
    char stored[4];
    if (!ReadExactly(device, stored, 4, failed)) {
      return failed ? Unreadable(device) : Damaged(cutOff);
    }
    if (BigEndian(stored) != crc) {
      return Damaged(
          QStringLiteral("blok %1 má chybný kontrolní součet").arg(QLatin1StringView(type, 4)));
    }
    if (text) {
      const QByteArray keyword = QByteArray(kRecipeKeyword) + '\0';
      if (recipeTooLong && kept.startsWith(keyword)) {
        return Damaged(QStringLiteral("recept je příliš dlouhý"));
      }
      if (kept.startsWith(keyword)) {
        found = RecipeFromItxt(QByteArrayView(kept).sliced(keyword.size()));
        if (!found) return found;
        haveRecipe = true;
      }
    }
    if (typeName == "IEND") return found;
  }
}

namespace {

template <typename Read>
RecipeReadResult ReadFile(const FileName& fileName, Read read) {
  QFile file;
  if (const Result<void, QString> opened = OpenForReading(fileName, file); !opened) {
    return Failure(RecipeReadError::Unreadable,
                   Reason(QStringLiteral("Soubor nelze otevřít pro čtení"), opened.error()));
  }
  return read(file);
}

}  // namespace

RecipeReadResult ReadPictureRecipe(const FileName& fileName) {
  return ReadFile(fileName, [](QIODevice& device) { return ReadPngRecipe(device); });
}

RecipeReadResult ReadPictureRecipe(const QString& fileName) {
  return ReadPictureRecipe(FileName::FromText(fileName));
}

RecipeReadResult ReadRecipeFile(const FileName& fileName) {
  return ReadFile(fileName, [](QIODevice& device) { return ReadRecipeSource(device); });
}

RecipeReadResult ReadRecipeFile(const QString& fileName) {
  return ReadRecipeFile(FileName::FromText(fileName));
}

RecipeReadResult ReadRecipeSource(QIODevice& device) {
  // Enough to tell a PNG from a recipe text.
  constexpr QByteArrayView kMark("\xEF\xBB\xBF");
  const QByteArray header =
      QByteArray(kRecipeHeader.data(), static_cast<qsizetype>(kRecipeHeader.size()));
  const qint64 needed = qMax<qint64>(kSignatureSize, kMark.size() + header.size());
  const QByteArray start = device.peek(needed);
  if (start.startsWith(QByteArrayView(kPngSignature, kSignatureSize))) {
    return ReadPngRecipe(device);
  }
  const bool marked = start.startsWith(kMark);
  if (!(marked ? start.sliced(kMark.size()) : start).startsWith(header)) {
    return Failure(RecipeReadError::NotPng,
                   QStringLiteral("Soubor není obrázek PNG ani recept programu Kresmar."));
  }
  // One byte more than a recipe may have tells a longer file.
  const qint64 most = kMaxRecipeBytes + (marked ? kMark.size() : 0) + 1;
  QByteArray text;
  QByteArray block(kBlock, Qt::Uninitialized);
  while (text.size() < most) {
    const qint64 got = device.read(block.data(), qMin<qint64>(kBlock, most - text.size()));
    if (got < 0) return Unreadable(device);
    if (got == 0) break;
    text.append(block.constData(), got);
  }
  if (marked) text.remove(0, kMark.size());
  if (text.size() > kMaxRecipeBytes) {
    return Failure(RecipeReadError::Damaged,
                   QStringLiteral("Recept je delší než %1 bajtů.").arg(kMaxRecipeBytes));
  }
  if (!IsUtf8(text)) {
    return Failure(RecipeReadError::Damaged, QStringLiteral("Recept není text v UTF-8."));
  }
  return text;
}

}  // namespace kresmar
