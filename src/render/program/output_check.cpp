/*
 * Judges an output name in stages: the length of its last part, what already stands at that path,
 * and last whether its folder can be written to. The first stage that fails supplies the message,
 * so the more telling reason wins over a general write error. The check of the ending stands
 * apart: it can only warn, and never stops the render.
 */
#include "output_check.h"

#include <QDir>
#include <algorithm>
#include <cctype>

#include "messages.h"
#include "platform/system_file.h"

namespace kresmar {

Result<void> CheckOutput(const std::string& output) {
  const FileName name = NameOf(output);
  // A folder takes names of at most 255 bytes; a longer one is said to be
  // the name's fault, not the folder's.
  constexpr std::size_t kLongestName = 255;
  const std::size_t slash = output.find_last_of("/\\");
  // Only the part after the last separator counts: "out/a.png" has 9 bytes and its slash at 3, so
  // 9 - 4 = 5. Without a separator the whole name counts.
  if (output.size() - (slash == std::string::npos ? 0 : slash + 1) > kLongestName) {
    return Unexpected("Název souboru " + QuotedName(output) + " je delší než " +
                      std::to_string(kLongestName) + " bajtů.");
  }
  switch (KindOfTarget(name)) {
    case TargetKind::Folder:
      return Unexpected("Výstup " + QuotedName(output) + " je složka.");
    case TargetKind::NoFolder:
      return Unexpected("Složka " + Quoted(QDir::toNativeSeparators(FolderOf(name))) +
                        " neexistuje.");
    case TargetKind::ThroughFile:
      return Unexpected("Výstup " + QuotedName(output) + " vede přes soubor " +
                        Quoted(QDir::toNativeSeparators(FileOnTheWay(name))) +
                        ", který není složka.");
    // Written into directly, so the folder around it need not take a new file and the probe is
    // skipped.
    case TargetKind::Special:
      return {};
    case TargetKind::NewOrRegular:
      break;
  }
  if (const Result<void, QString> probed = ProbeFolder(name); !probed) {
    return Unexpected("Do složky " + Quoted(QDir::toNativeSeparators(FolderOf(name))) +
                      " nelze zapisovat: " + Utf8(probed.error()));
  }
  return {};
}

void WarnOfOtherEnding(const RenderOptions& options) {
  const std::string& output = options.output;
  const std::size_t slash = output.find_last_of("/\\");
  const std::size_t dot = output.rfind('.');
  // A dot before the last separator belongs to a folder: "v1.2/out" has no ending and gets no
  // warning.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
  // In the order of OutputFormat.
  const char* const endings[] = {"png", "bmp", "svg"};
  const char* const names[] = {"obrázek PNG", "obrázek BMP", "SVG"};
  // Indexes both arrays above, so a new OutputFormat needs an entry in each, at the same position.
  const auto format = static_cast<std::size_t>(options.format);
  std::string ending = output.substr(dot + 1);
  // Makes "out.PNG" match "png". The parameter is unsigned char because std::tolower is undefined
  // for negative values, which bytes beyond ASCII can have as plain char.
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ending == endings[format]) return;
  Warn(options, "Výstup " + QuotedName(output) + " nemá příponu ." + endings[format] +
                    ", zapisuje se do něj ale " + names[format] + ".");
}

// Turns the text into the file name's bytes first, so the length limit is again counted in bytes,
// not characters.
Result<void> CheckOutput(const QString& output) {
  return CheckOutput(FileName::FromText(output).Bytes().toStdString());
}

}  // namespace kresmar
