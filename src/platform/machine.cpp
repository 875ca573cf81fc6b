/*
 * Asks the system how many processors this process may use and how much physical memory the
 * machine has. The two functions share no state; the first falls back to a rougher count, the
 * second to an empty optional.
 */
#include "platform/machine.h"

#include <thread>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <bit>
#elif defined(__unix__) || defined(__APPLE__)
#if defined(__linux__)
#include <sched.h>
#endif
#include <unistd.h>
#endif

namespace kresmar {

unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    // On a 16-core machine, a process bound to CPUs 0 and 2 gets 2.
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#elif defined(_WIN32)
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) && processMask != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(processMask)));
  }
#endif
  const unsigned machine = std::thread::hardware_concurrency();
  // The standard lets hardware_concurrency return 0 when the number is not known; the result stays
  // at least 1.
  return machine > 0 ? machine : 1;
}

std::optional<std::uint64_t> PhysicalMemory() {
#if defined(_WIN32)
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status) == 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.ullTotalPhys);
#elif (defined(__unix__) || defined(__APPLE__)) && defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for what it cannot tell, which the casts below would turn into a huge size.
  if (pages <= 0 || pageSize <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
#else
  return std::nullopt;
#endif
}

}  // namespace kresmar
