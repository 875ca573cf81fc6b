/*
 * Connects the output of a Windows GUI program to the console it was started from, and tells the
 * caller which encoding to write.
 */
#include "console_output.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#endif

namespace kresmar {

#ifdef _WIN32
namespace {

bool HasHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

bool PrepareConsoleOutput() {
  // The static initialiser runs once, so later calls neither attach nor reopen again.
  static const bool prepared = [] {
    const bool out = HasHandle(STD_OUTPUT_HANDLE);
    const bool err = HasHandle(STD_ERROR_HANDLE);
    // Attaching fails without a parent console; the streams then stay untouched.
    if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
      SetConsoleOutputCP(CP_UTF8);
      if (!out) std::freopen("CONOUT$", "w", stdout);
      if (!err) std::freopen("CONOUT$", "w", stderr);
    }
    return true;
  }();
  return prepared;
}
#else
bool PrepareConsoleOutput() { return false; }
#endif

}  // namespace kresmar
