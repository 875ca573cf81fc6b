// Whether a standard stream is a terminal, on every system.
#pragma once

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define KRESMAR_ISATTY(fd) _isatty(fd)
#define KRESMAR_FILENO(f) _fileno(f)
#else
#include <unistd.h>
#define KRESMAR_ISATTY(fd) isatty(fd)
#define KRESMAR_FILENO(f) fileno(f)
#endif

namespace kresmar {

inline bool IsTerminal(std::FILE* stream) { return KRESMAR_ISATTY(KRESMAR_FILENO(stream)) != 0; }

}  // namespace kresmar
