#include "interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <signal.h>
#include <unistd.h>
#define KRESMAR_HAVE_SIGNALS 1
#endif

namespace kresmar {

namespace {

// The handler may only read what is complete: the name is written while the
// flag is down and the flag raised after it.
char pending[4096];
std::atomic<bool> armed{false};
// What else goes when a signal ends the program.
std::atomic<void (*)() noexcept> alsoRemove{nullptr};

extern "C" void OnInterrupt(int signal) {
  if (const auto also = alsoRemove.load()) also();
#ifdef KRESMAR_HAVE_SIGNALS
  if (armed.load()) unlink(pending);
  _exit(128 + signal);
#else
  std::_Exit(128 + signal);
#endif
}

}  // namespace

void InstallInterruptCleanup(void (*also)() noexcept) {
  alsoRemove.store(also);
#ifdef KRESMAR_HAVE_SIGNALS
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#else
  // Elsewhere (Windows) only what the C library has; a video there is not
  // named for removal.
  for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, OnInterrupt);
#endif
}

void RemoveOnInterrupt(const std::filesystem::path& file) {
  armed.store(false);
  const std::string name = file.string();
  // A name too long to keep is not removed; nothing else goes wrong.
  if (name.size() >= sizeof pending) return;
  std::memcpy(pending, name.c_str(), name.size() + 1);
  armed.store(true);
}

void ForgetOnInterrupt() { armed.store(false); }

}  // namespace kresmar
