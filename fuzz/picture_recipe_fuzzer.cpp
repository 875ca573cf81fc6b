// libFuzzer target for reading the recipe out of a PNG file or a recipe
// text file: any bytes give a recipe or one of the defined errors, with
// bounded memory, and nothing undefined on the way. What either reader
// takes, the recipe text reader reads or refuses with a reason, and a
// recipe it reads writes and reads back to the same.
#include <QBuffer>
#include <QByteArray>
#include <QStringDecoder>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

#include <string>

#include "canvas/picture_file.h"
#include "engine/recipe.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// qUncompress complains about damaged data on every such input.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void CheckRead(const kresmar::RecipeReadResult& read) {
  using kresmar::RecipeReadError;
  if (read) {
    Check(read->size() <= kresmar::kMaxRecipeBytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*read);
    Check(!decoder.hasError());
    const kresmar::RecipeParseResult parsed = kresmar::ReadRecipe(read->toStdString());
    if (parsed) {
      const kresmar::RecipeParseResult again = kresmar::ReadRecipe(kresmar::WriteRecipe(*parsed));
      Check(again.has_value() && *again == *parsed);
    } else {
      Check(!parsed.error().empty());
    }
  } else {
    const RecipeReadError kind = read.error().kind;
    Check(kind == RecipeReadError::NotPng || kind == RecipeReadError::Damaged ||
          kind == RecipeReadError::NoRecipe);
    Check(!read.error().reason.isEmpty());
  }
}

kresmar::RecipeReadResult ReadWith(const QByteArray& bytes, bool picture) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return picture ? kresmar::ReadPngRecipe(buffer) : kresmar::ReadRecipeSource(buffer);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(Quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const kresmar::RecipeReadResult picture = ReadWith(bytes, true);
  const kresmar::RecipeReadResult file = ReadWith(bytes, false);
  CheckRead(picture);
  CheckRead(file);
  // A PNG reads the same either way.
  if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
    Check(picture == file);
  }
  return 0;
}
