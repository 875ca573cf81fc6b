// Whether an output can be written before anything is drawn for it.
#pragma once

#include <QString>
#include <string>

#include "engine/result.h"
#include "render/render_options.h"

namespace kresmar {

// Whether the output can be written: its folder exists and takes a new file,
// no file stands where a folder of its path should, and the name itself is
// no folder. A success when it can, else why not. A
// device or a pipe is written into as it is.
Result<void> CheckOutput(const std::string& output);
Result<void> CheckOutput(const QString& output);

// An output name whose ending says another kind of file than the picture
// written into it (--format png out.jpg): a warning.
void WarnOfOtherEnding(const RenderOptions& options);

}  // namespace kresmar
