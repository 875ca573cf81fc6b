#include "recipe_input.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "canvas/picture_file.h"
#include "platform/system_file.h"
#include "render/plot_figure.h"

namespace kresmar {

namespace {

// Reads until `limit` bytes are there or the input ends; false when a read
// fails.
bool ReadUpTo(QFile& file, QByteArray& bytes, qint64 limit) {
  constexpr qint64 kBlock = 64 * 1024;
  while (bytes.size() < limit) {
    const qint64 wanted = std::min(kBlock, limit - bytes.size());
    const qsizetype at = bytes.size();
    if (bytes.capacity() < at + wanted) bytes.reserve(std::max(2 * bytes.capacity(), at + wanted));
    bytes.resize(at + wanted);
    const qint64 got = file.read(bytes.data() + at, wanted);
    if (got < 0) return false;
    bytes.resize(at + got);
    if (got == 0) break;
  }
  return true;
}

// The first bytes looked at.
constexpr qint64 kHeadBytes = 256;
// The largest SVG whose recipe is read.
constexpr qint64 kMaxSvgBytes = qint64{1} << 31;

}  // namespace

std::string InputName(const std::string& name) {
  return name == kStandardInput ? std::string("Standardní vstup") : "„" + name + "“";
}

Result<RecipeInput> ReadRecipeInput(const std::string& name) {
  QFile file;
  if (name == kStandardInput) {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    if (!file.open(stdin, QIODevice::ReadOnly)) {
      return Unexpected("Standardní vstup nelze číst: " + file.errorString().toStdString());
    }
  } else if (const Result<void, QString> opened =
                 OpenForReading(FileName::FromSystem(QByteArray::fromStdString(name)), file);
             !opened) {
    return Unexpected("Soubor nelze otevřít pro čtení: " + opened.error().toStdString());
  }
  const auto unreadable = [&] {
    return Unexpected("Soubor nelze přečíst: " + file.errorString().toStdString());
  };
  RecipeInput input;
  try {
    // Enough for the signatures, and for an SVG's opening.
    if (!ReadUpTo(file, input.bytes, kHeadBytes)) return unreadable();
    const std::string_view head(input.bytes.constData(),
                                static_cast<std::size_t>(input.bytes.size()));
    input.container = SniffContainer(head);
    if (input.container == Container::Other && plot::LooksLikeSvg(head)) {
      input.container = Container::Svg;
    }
    // A recipe text is read one byte past the longest, with its byte order
    // mark, which tells one that is too long; an SVG to its own bound; a
    // picture or a video whole.
    qint64 limit = std::numeric_limits<qint64>::max();
    if (input.container == Container::Other) limit = kMaxRecipeBytes + 3 + 1;
    if (input.container == Container::Svg) limit = kMaxSvgBytes;
    if (!ReadUpTo(file, input.bytes, limit)) return unreadable();
  } catch (const std::bad_alloc&) {
    return Unexpected(std::string("Na soubor není dost paměti."));
  }
  return input;
}

}  // namespace kresmar
