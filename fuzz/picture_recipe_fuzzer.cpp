// libFuzzer target for reading the recipe out of a PNG file: any bytes give
// a recipe or one of the defined errors, with bounded memory, and nothing
// undefined on the way.
#include <QBuffer>
#include <QByteArray>
#include <QStringDecoder>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

#include "canvas/picture_file.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// qUncompress complains about damaged data on every such input.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(Quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kresmar::RecipeReadError;
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const kresmar::RecipeReadResult read = kresmar::ReadPngRecipe(buffer);
  if (read.ok()) {
    Check(read.reason.isEmpty());
    Check(read.recipe.size() <= kresmar::kMaxRecipeBytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(read.recipe);
    Check(!decoder.hasError());
  } else {
    Check(read.error == RecipeReadError::NotPng || read.error == RecipeReadError::Damaged ||
          read.error == RecipeReadError::NoRecipe || read.error == RecipeReadError::Unreadable);
    Check(!read.reason.isEmpty());
    Check(read.recipe.isEmpty());
    // A buffer in memory always reads.
    Check(read.error != RecipeReadError::Unreadable);
  }
  return 0;
}
