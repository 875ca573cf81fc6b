// Picture files: an image saved as BMP or PNG, and the recipe text that a
// PNG written by the program carries.
//
// Saving writes a temporary file next to the target, which replaces the
// target only once it is complete: a failed save leaves an existing file as
// it was and no temporary file behind. An existing target that is no
// regular file (a device, a named pipe) is written into directly, as
// system_file.h says. The file name is used exactly as given (no suffix
// added); the format is the caller's choice, not the name's. A save that
// runs short of memory fails like any other, with its reason.
//
// The recipe is UTF-8 text in an uncompressed iTXt chunk with the keyword
// "Kresmar", placed before the image data (IDAT). It is read back byte
// for byte by walking the file's chunks (Qt's own text reading changes
// blanks and line breaks). Only Qt Gui is needed, no application object.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include "canvas/picture_limits.h"
#include "engine/result.h"
#include "platform/system_file.h"

namespace kresmar {

enum class PictureFormat { Bmp, Png };

// Result of an operation that can fail (a save, a size check of the canvas):
// a success, or the reason for the user.
using PictureResult = Result<void, QString>;

// Keyword of the PNG text chunk that holds the recipe.
inline constexpr char kRecipeKeyword[] = "Kresmar";
// Longest recipe text, in UTF-8 bytes, that is written or read.
inline constexpr qsizetype kMaxRecipeBytes = 1024 * 1024;
// Whether `text` is whole UTF-8, as every recipe must be.
bool IsUtf8(QByteArrayView text);
// Longest compressed recipe text accepted when reading (another program
// may have compressed the chunk). It bounds the memory that unpacking can
// take, whatever the file claims.
inline constexpr qsizetype kMaxCompressedRecipeBytes = 16 * 1024;

// Dots per metre as the files store them, for a resolution in dots per inch.
int DotsPerMetre(int dpi);

// Writes the image under exactly this name in the given format (BMP:
// 24-bit for an RGB32 image), with the resolution `dpi` whatever the image
// says. A PNG gets the recipe when it is not empty; a BMP has no place for
// one and ignores it. A recipe longer than kMaxRecipeBytes is refused
// before anything is written. The reason of a failure is Czech, with the
// system's own words where it gave some.
// A PNG's pixels are compressed at zlib level `compression` (0 to 9), by
// Qt's writer when `threads` is 0, else in strips on up to `threads`
// threads (strip_png.h: the same bytes for any number above 0) where the
// build has that encoder. A named pipe as the target needs a reader
// already, unless `reader` says to wait for one (system_file.h).
PictureResult SavePicture(const QImage& image, const FileName& fileName, PictureFormat format,
                          const QByteArray& recipe = {}, int dpi = kPictureDpi,
                          int compression = kPngCompression, unsigned threads = 0,
                          PipeReader reader = PipeReader::Required);
PictureResult SavePicture(const QImage& image, const QString& fileName, PictureFormat format,
                          const QByteArray& recipe = {}, int dpi = kPictureDpi,
                          int compression = kPngCompression, unsigned threads = 0);

// Writes the picture into a file that is already open, such as standard
// output, where it goes straight away: a failure midway leaves part of it.
// Otherwise as SavePicture.
PictureResult WritePicture(QFileDevice& file, const QImage& image, PictureFormat format,
                           const QByteArray& recipe = {}, int dpi = kPictureDpi,
                           int compression = kPngCompression, unsigned threads = 0);

enum class RecipeReadError {
  Unreadable,  // the file cannot be opened or read
  NotPng,      // it does not begin as a PNG file (nor as a recipe text, where
               // one is taken)
  Damaged,     // a chunk is cut off, has a bad checksum or a bad recipe
  NoRecipe,    // a whole PNG without the recipe chunk
};

// Why a recipe could not be read: the kind, which callers tell apart, and
// the reason for the user, in Czech.
struct RecipeReadFailure {
  RecipeReadError kind;
  QString reason;

  bool operator==(const RecipeReadFailure&) const = default;
};

// The recipe as UTF-8 text, or why there is none.
using RecipeReadResult = Result<QByteArray, RecipeReadFailure>;

// The recipe of the PNG file of this name. Every chunk up to IEND must be
// whole and have a correct checksum; the first iTXt chunk "Kresmar" is the
// recipe, compressed or not. Lengths in the file are never trusted for
// memory: what is kept is bounded by the limits above.
RecipeReadResult ReadPictureRecipe(const FileName& fileName);
RecipeReadResult ReadPictureRecipe(const QString& fileName);
// The same from an open device, read from its current position.
RecipeReadResult ReadPngRecipe(QIODevice& device);

// The recipe of a file that is either a PNG with its recipe or a recipe
// text on its own, told apart by how the file begins (the PNG signature,
// or the recipe's header line, after a UTF-8 byte order mark if there is
// one), whatever its name. A text file holds at most kMaxRecipeBytes and
// must be UTF-8; the recipe is its text as it stands, without the mark.
RecipeReadResult ReadRecipeFile(const FileName& fileName);
RecipeReadResult ReadRecipeFile(const QString& fileName);
// The same from an open device, read from its current position.
RecipeReadResult ReadRecipeSource(QIODevice& device);

// Qt's PNG reader and writer pass libpng's warnings and errors on to Qt's
// log, and qUncompress tells of damaged data there too. The program gives
// reasons of its own, so that a failure is one line: what Qt logs on this
// thread while one of these lives is dropped. Everything else goes on to the
// handler that was there before, also what other threads log meanwhile.
// The picture files use it themselves; a reader of a picture's pixels uses
// it around QImageReader.
class QuietQtLog {
 public:
  QuietQtLog();
  ~QuietQtLog();
  QuietQtLog(const QuietQtLog&) = delete;
  QuietQtLog& operator=(const QuietQtLog&) = delete;
};

// CRC-32 as PNG chunks (and zlib) use it; crc continues an earlier sum.
quint32 Crc32(QByteArrayView bytes, quint32 crc = 0);

}  // namespace kresmar
