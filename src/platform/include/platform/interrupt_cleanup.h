// SIGINT, SIGTERM and SIGHUP end the renderer with 128 + the signal's
// number, and the temporary files of the saves and videos under way go with
// them (platform/temporary_files.h). Plain C++; on systems without these
// signals, what the C library has.
#pragma once

namespace kresmar {

// Installs the handlers; once, before any file is made.
void InstallInterruptCleanup();

}  // namespace kresmar
