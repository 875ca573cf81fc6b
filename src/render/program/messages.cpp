/*
 * Formats the program's messages and the names and counts in them. Errors and warnings go to
 * standard error, which keeps standard output free for a picture.
 */
#include "messages.h"

#include <QByteArray>
#include <cstdio>
#include <string>

namespace kresmar {

// Hands the status back so that a caller can report and leave in one statement: `return
// Fail(...)`.
int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "kresmar-render: %s\n", message.c_str());
  return status;
}

void Warn(const RenderOptions& options, const std::string& message) {
  if (!options.quiet) std::fprintf(stderr, "kresmar-render: varování: %s\n", message.c_str());
}

std::string Utf8(const QString& text) { return text.toStdString(); }
std::string Quoted(const QString& text) { return "„" + Utf8(text) + "“"; }
std::string QuotedName(const std::string& name) { return "„" + name + "“"; }
// The bytes go in without passing through QString, so a name that is not UTF-8 is not altered on
// the way.
FileName NameOf(const std::string& name) {
  return FileName::FromSystem(QByteArray::fromStdString(name));
}

std::string CountText(std::uint64_t count, std::string_view one, std::string_view few,
                      std::string_view many) {
  // The whole number decides, not its last digit: 3 takes `few`, but 23 takes `many`.
  const std::string_view noun = count == 1 ? one : count >= 2 && count <= 4 ? few : many;
  return std::to_string(count) + " " + std::string(noun);
}

}  // namespace kresmar
