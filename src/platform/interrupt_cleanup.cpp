#include "platform/interrupt_cleanup.h"

#include <csignal>

#include "platform/temporary_files.h"

#if defined(__unix__) || defined(__APPLE__)
#include <signal.h>
#define KRESMAR_HAVE_SIGNALS 1
#endif

namespace kresmar {

namespace {

extern "C" void OnInterrupt(int signal) {
#ifndef KRESMAR_HAVE_SIGNALS
  // The C library puts the default back before the call; a signal that
  // comes while a file is being made must find this handler again.
  std::signal(signal, OnInterrupt);
#endif
  // Returns only while a temporary file is being made or removed; the end
  // of that step ends the program.
  RemoveTemporaryFilesAndExit(128 + signal);
}

}  // namespace

void InstallInterruptCleanup() {
#ifdef KRESMAR_HAVE_SIGNALS
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // A thread whose system call the handler interrupted and returned to goes
  // on with it.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#else
  for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, OnInterrupt);
#endif
}

}  // namespace kresmar
