// The program's lines on standard error and the names in them.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system_file.h"
#include "render/render_options.h"

namespace kresmar {

// "kresmar-render: <message>" on standard error; gives `status`.
int Fail(int status, const std::string& message);

// A warning: one line on standard error, unless --quiet.
void Warn(const RenderOptions& options, const std::string& message);

std::string Utf8(const QString& text);
std::string Quoted(const QString& text);
// A file name in a message: its bytes as the system gave them, so that the
// terminal shows it as it shows the file.
std::string QuotedName(const std::string& name);
FileName NameOf(const std::string& name);

// A count with its noun in the Czech form for it: `one` after 1, `few`
// after 2 to 4, `many` after 0 and 5 on ("1 tah", "3 tahy", "12 tahů").
std::string CountText(std::uint64_t count, std::string_view one, std::string_view few,
                      std::string_view many);

}  // namespace kresmar
