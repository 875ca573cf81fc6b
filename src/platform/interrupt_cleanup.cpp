#include "platform/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdio>

#include "platform/temporary_files.h"

#if defined(__unix__) || defined(__APPLE__)
#include <signal.h>
#include <unistd.h>
#define KRESMAR_HAVE_SIGNALS 1
#endif

namespace kresmar {

namespace {

std::atomic<const char*> gMessage{nullptr};
std::atomic<bool> gLineOpen{false};
std::atomic_flag gSaid = ATOMIC_FLAG_INIT;

static_assert(std::atomic<bool>::is_always_lock_free);

// Only async-signal-safe calls.
void Say(const char* text) noexcept {
#if defined(KRESMAR_HAVE_SIGNALS)
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  while (length > 0) {
    const ssize_t written = ::write(2, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
#else
  std::fputs(text, stderr);
#endif
}

extern "C" void OnInterrupt(int signal) {
  // The first signal speaks; the unfinished line is ended first.
  if (!gSaid.test_and_set()) {
    if (gLineOpen.exchange(false)) Say("\n");
    if (const char* message = gMessage.load()) Say(message);
  }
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

void MarkLineOpen(bool open) noexcept { gLineOpen.store(open); }

void InstallInterruptCleanup(const char* message) {
  gMessage.store(message);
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
