// Helpers for the end-to-end tests: child processes with bounded waits, an
// X server of our own, and the few X requests that a window manager would
// make. POSIX (Linux) only; the end-to-end tests run on Linux.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace kresmar::e2e {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// An environment as "NAME=value" entries.
using Environment = std::vector<std::string>;

// This process's environment with `overrides` applied: "NAME=value"
// replaces or adds NAME, a bare "NAME" removes it.
Environment CurrentEnvironmentWith(const std::vector<std::string>& overrides);

struct ChildOptions {
  std::vector<std::string> argv;  // argv[0] is looked up in PATH
  Environment environment;
  std::string logPath;  // stdout and stderr; empty: /dev/null
  int keepFd = -1;      // a descriptor the child inherits
  // Sent to the child when this process ends, however it ends, so that
  // nothing we started outlives the test.
  int deathSignal = SIGKILL;
};

// A started process. The destructor stops it (SIGKILL) and reaps it.
class Child {
 public:
  Child() = default;
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts the process; false with a reason when it cannot be started
  // (including a program that cannot be executed).
  bool Start(const ChildOptions& options, std::string* error);

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  // True while the process has not ended; reaps it once it has.
  bool Running();
  // Waits up to `timeout` for the process to end. The wait status once it
  // has ended (now or before), nothing if it still runs.
  std::optional<int> WaitFor(Clock::duration timeout);
  // Sends `signal`, waits up to `grace`, then kills and reaps. Does
  // nothing when the process has already been reaped.
  void Stop(int signal = SIGKILL, Clock::duration grace = 3s);
  std::optional<int> ExitStatus() const { return status_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// "exited with status 0", "killed by signal 9", ...
std::string DescribeStatus(int waitStatus);

struct ToolResult {
  bool started = false;
  bool timedOut = false;
  int waitStatus = -1;
  std::string out;  // standard output
  std::string err;  // standard error, or why the tool could not start
  bool Succeeded() const;
  std::string Describe() const;  // for failure messages
};

// Runs a program to its end, collecting its output. A program still
// running after `timeout` is killed (timedOut is then set).
ToolResult RunTool(const std::vector<std::string>& argv, const Environment& environment,
                   Clock::duration timeout);

// Processor time (user and system) that a process has used so far.
std::optional<std::chrono::milliseconds> CpuTime(pid_t pid);

// The share of one processor that a process uses over `window`.
std::optional<double> CpuShare(pid_t pid, Clock::duration window);

// An X server of our own (Xvfb) on a display that it picks as free.
class XServer {
 public:
  // Starts Xvfb with one screen of `screen` (e.g. "1280x1024x24") and waits
  // until it accepts connections.
  bool Start(const std::string& screen, const std::string& logPath, Clock::duration timeout,
             std::string* error);
  // ":N"
  const std::string& Display() const { return display_; }
  void Stop() { process_.Stop(SIGTERM, 5s); }
  Child& Process() { return process_; }

 private:
  Child process_;
  std::string display_;
};

// Whether a client can connect to `display`.
bool CanConnect(const std::string& display);

// Asks a top-level window to close as a window manager does: a
// WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent only when
// the window lists WM_DELETE_WINDOW among its protocols. False with a
// reason otherwise.
bool SendDeleteWindow(const std::string& display, unsigned long window, std::string* error);

}  // namespace kresmar::e2e
