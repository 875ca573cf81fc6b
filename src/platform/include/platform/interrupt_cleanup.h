// SIGINT, SIGTERM and SIGHUP end the renderer with 128 + the signal's
// number, and the temporary files of the saves and videos under way go with
// them (platform/temporary_files.h). Plain C++; on systems without these
// signals, what the C library has.
#pragma once

namespace kresmar {

// Installs the handlers; once, before any file is made. `message`, when
// given, is the line the handler writes on standard error (with its end of
// line), once, before the program ends; it must live as long as the program.
void InstallInterruptCleanup(const char* message = nullptr);

// Whether a line on standard error is unfinished (a progress bar redrawn
// in place): the handler ends it before its message.
void MarkLineOpen(bool open) noexcept;

}  // namespace kresmar
