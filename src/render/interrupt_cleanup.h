// A file to remove when the renderer is interrupted (SIGINT, SIGTERM or
// SIGHUP): a video's temporary file, which would otherwise stay behind
// under its temporary name. The program then ends with 128 + the signal's
// number. Plain C++; on systems without these signals it does nothing.
#pragma once

#include <filesystem>

namespace kresmar {

// Installs the handlers; once, before any file is named. `also`, when
// given, runs first in the handler and must be safe there: the picture
// files' own temporary file goes with it.
void InstallInterruptCleanup(void (*also)() noexcept = nullptr);

// The file to remove on an interrupt, in place of any named before.
void RemoveOnInterrupt(const std::filesystem::path& file);
// No file to remove any more.
void ForgetOnInterrupt();

}  // namespace kresmar
