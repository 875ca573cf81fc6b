#include "render/interrupt_cleanup.h"

#include <atomic>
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

#ifdef KRESMAR_HAVE_SIGNALS
extern "C" void OnInterrupt(int signal) {
  if (armed.load()) unlink(pending);
  _exit(128 + signal);
}
#endif

}  // namespace

void InstallInterruptCleanup() {
#ifdef KRESMAR_HAVE_SIGNALS
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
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
