/*
 * Starts, watches and stops child processes for the tests, and speaks just enough X to find a
 * server and ask a window to close. Child and RunTool both go through Spawn, which reports a
 * failed exec as an error rather than as a child that ended. Child keeps a process in the
 * background and remembers its status once reaped, while RunTool collects output until the program
 * ends or a deadline passes. XServer runs Xvfb in a Child and knows its display name only after a
 * start that got that far.
 */
#include "e2e_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace kresmar::e2e {

namespace {

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Cuts at the first '=', so "A=b=c" gives "A". A bare "A" gives "A" too, because find returns npos
// and substr then takes the whole entry.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Never negative, since poll takes a negative timeout as no limit. The rest is cut to whole
// milliseconds, so 0.7 ms left gives 0, which the callers treat as the deadline reached.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// The pointers are borrowed and must be set, with at least one argument in argv, for Spawn reads
// them unchecked. A standard descriptor of -1 leaves the child with the one it inherits.
struct SpawnRequest {
  const std::vector<std::string>* argv = nullptr;
  const Environment* environment = nullptr;
  int stdinFd = -1;
  int stdoutFd = -1;
  int stderrFd = -1;
  int keepFd = -1;
  int deathSignal = SIGKILL;
};

// fork and exec. Everything the child needs is prepared before the fork, so
// the child only makes async-signal-safe calls. An exec failure comes back
// through a pipe that the exec closes.
pid_t Spawn(const SpawnRequest& request, std::string* error) {
  std::vector<char*> argv;
  for (const std::string& arg : *request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : *request.environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);

  int execPipe[2];
  if (pipe2(execPipe, O_CLOEXEC) != 0) {
    *error = Errno("pipe2");
    return -1;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    *error = Errno("fork");
    close(execPipe[0]);
    close(execPipe[1]);
    return -1;
  }
  if (pid == 0) {
    // The death signal is set before the parent is checked. The other way round, a parent that
    // ended between the two steps would go unnoticed and the child would live on.
    prctl(PR_SET_PDEATHSIG, request.deathSignal);
    if (getppid() != parent) _exit(127);  // the parent is already gone
    setpgid(0, 0);                        // keys typed at a terminal reach only the test
    if (request.stdinFd >= 0) dup2(request.stdinFd, 0);
    if (request.stdoutFd >= 0) dup2(request.stdoutFd, 1);
    if (request.stderrFd >= 0) dup2(request.stderrFd, 2);
    if (request.keepFd >= 0) fcntl(request.keepFd, F_SETFD, 0);
    // The mask of blocked signals survives exec, so it is cleared; otherwise the program could
    // start with SIGTERM blocked and not react to Stop.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The program is searched for in the PATH of this process, not in that of request.environment,
    // which is what the new program sees.
    execvpe(argv[0], argv.data(), envp.data());
    const int code = errno;
    [[maybe_unused]] const ssize_t written = write(execPipe[1], &code, sizeof code);
    _exit(127);
  }
  // The parent's write end must be closed before the read. A successful exec closes the child's
  // copy and read then returns 0; with ours still open it would wait forever.
  close(execPipe[1]);
  int code = 0;
  ssize_t got;
  do {
    got = read(execPipe[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  close(execPipe[0]);
  // A whole int means that exec failed. The child exits with 127 and is reaped here, because the
  // caller gets no pid to wait for.
  if (got == static_cast<ssize_t>(sizeof code)) {
    int status;
    waitpid(pid, &status, 0);
    *error = "cannot run " + request.argv->front() + ": " + std::strerror(code);
    return -1;
  }
  return pid;
}

int LastXError = 0;

int RecordXError(Display*, XErrorEvent* event) {
  LastXError = event->error_code;
  return 0;
}

}  // namespace

Environment CurrentEnvironmentWith(const std::vector<std::string>& overrides) {
  Environment result;
  for (char** entry = environ; *entry != nullptr; ++entry) result.emplace_back(*entry);
  // Each change first removes the entries of its name, also those an earlier change added, so the
  // last one wins: {"A=1", "A=2"} leaves A=2, and {"A=1", "A"} leaves no A.
  for (const std::string& change : overrides) {
    const std::string name = NameOf(change);
    std::erase_if(result, [&](const std::string& entry) { return NameOf(entry) == name; });
    if (change.find('=') != std::string::npos) result.push_back(change);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Child

Child::~Child() { Stop(); }

bool Child::Start(const ChildOptions& options, std::string* error) {
  const std::string log = options.logPath.empty() ? "/dev/null" : options.logPath;
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) {
    *error = Errno(("open " + log).c_str());
    return false;
  }
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  SpawnRequest request;
  request.argv = &options.argv;
  request.environment = &options.environment;
  request.stdinFd = in;
  request.stdoutFd = out;
  request.stderrFd = out;
  request.keepFd = options.keepFd;
  request.deathSignal = options.deathSignal;
  pid_ = Spawn(request, error);
  close(out);
  if (in >= 0) close(in);
  status_.reset();
  return pid_ > 0;
}

bool Child::Running() {
  // After the reap the system may give the pid to another process, so a known status settles the
  // answer without another waitpid.
  if (pid_ <= 0 || status_) return false;
  int status;
  const pid_t got = waitpid(pid_, &status, WNOHANG);
  if (got == pid_) {
    status_ = status;
    return false;
  }
  return got == 0;
}

std::optional<int> Child::WaitFor(Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  // Running is asked before the clock, so even a timeout of zero checks once and picks up a
  // process that has already ended.
  while (Running()) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(2ms);
  }
  return status_;
}

void Child::Stop(int signal, Clock::duration grace) {
  // This check also reaps a process that ended unnoticed. Until the reap its pid stays taken, so
  // the signal below cannot reach an unrelated process.
  if (!Running()) return;
  kill(pid_, signal);
  if (WaitFor(grace)) return;
  kill(pid_, SIGKILL);
  int status;
  if (waitpid(pid_, &status, 0) == pid_) status_ = status;
}

std::string DescribeStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return "exited with status " + std::to_string(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) {
    return "killed by signal " + std::to_string(WTERMSIG(waitStatus)) + " (" +
           strsignal(WTERMSIG(waitStatus)) + ")";
  }
  return "wait status " + std::to_string(waitStatus);
}

// ---------------------------------------------------------------------------
// Tools

bool ToolResult::Succeeded() const {
  return started && !timedOut && WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
}

std::string ToolResult::Describe() const {
  std::ostringstream text;
  if (!started) {
    text << "not started: " << err;
    return text.str();
  }
  if (timedOut) {
    text << "did not finish in time";
  } else {
    text << DescribeStatus(waitStatus);
  }
  if (!out.empty()) text << "; stdout: " << out;
  if (!err.empty()) text << "; stderr: " << err;
  return text.str();
}

ToolResult RunTool(const std::vector<std::string>& argv, const Environment& environment,
                   Clock::duration timeout) {
  ToolResult result;
  const auto deadline = Clock::now() + timeout;
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    result.err = Errno("pipe2");
    return result;
  }
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    result.err = Errno("pipe2");
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  SpawnRequest request;
  request.argv = &argv;
  request.environment = &environment;
  request.stdinFd = in;
  request.stdoutFd = outPipe[1];
  request.stderrFd = errPipe[1];
  std::string error;
  const pid_t pid = Spawn(request, &error);
  // As long as the parent held these write ends, the reads below would never see the end of the
  // output.
  close(outPipe[1]);
  close(errPipe[1]);
  if (in >= 0) close(in);
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    result.err = error;
    return result;
  }
  result.started = true;

  // Both pipes are polled together. Reading one to its end first could block once the tool has
  // filled the other and waits for room.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int openPipes = 2;
  while (openPipes > 0) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) {
      result.timedOut = true;
      break;
    }
    const int ready = poll(fds, 2, left);
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // poll skips negative descriptors, so a finished pipe stays in the array as -1 while the
      // other is read on.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }

  // Closed pipes do not mean that the program has ended, so this wait keeps to the same deadline.
  // After a timeout above, the program is killed on the first round unless it has just ended.
  int status = 0;
  while (true) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) break;
    if (result.timedOut || Clock::now() >= deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(2ms);
  }
  result.waitStatus = status;
  return result;
}

// ---------------------------------------------------------------------------
// Processor time

std::optional<std::chrono::milliseconds> CpuTime(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  // The command name in parentheses may hold blanks; the fields after it
  // start with the state (field 3); utime and stime are fields 14 and 15.
  const size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  // The cut comes after the last parenthesis, so a name that contains one does no harm: "7 (a) b)
  // S 1" leaves " S 1", and the state is read as field 3.
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string field;
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stoull(field);
    if (number == 15) stime = std::stoull(field);
  }
  if (!fields) return std::nullopt;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  // Multiplying first keeps fractions of a second: at 100 ticks per second, 7 ticks give 7000 /
  // 100 = 70 ms, whereas dividing first would give 0.
  return std::chrono::milliseconds((utime + stime) * 1000 /
                                   static_cast<unsigned long long>(ticksPerSecond));
}

std::optional<double> CpuShare(pid_t pid, Clock::duration window) {
  const auto startWall = Clock::now();
  const auto startCpu = CpuTime(pid);
  std::this_thread::sleep_for(window);
  const auto endCpu = CpuTime(pid);
  // The measured time counts, not the requested window, since a sleep may last longer. 300 ms of
  // processor time in 1000 ms give 0.3; several busy threads can bring the share above 1.
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startWall);
  if (!startCpu || !endCpu || wall.count() <= 0) return std::nullopt;
  return static_cast<double>((*endCpu - *startCpu).count()) / static_cast<double>(wall.count());
}

// ---------------------------------------------------------------------------
// X

bool XServer::Start(const std::string& screen, const std::string& logPath, Clock::duration timeout,
                    std::string* error) {
  const auto deadline = Clock::now() + timeout;
  int displayPipe[2];
  if (pipe2(displayPipe, O_CLOEXEC) != 0) {
    *error = Errno("pipe2");
    return false;
  }
  ChildOptions options;
  // Xvfb writes the number of the display it found free to the descriptor
  // once it accepts connections.
  options.argv = {"Xvfb",      "-displayfd", std::to_string(displayPipe[1]),
                  "-screen",   "0",          screen,
                  "-nolisten", "tcp",        "-noreset"};
  options.environment = CurrentEnvironmentWith({});
  options.logPath = logPath;
  options.keepFd = displayPipe[1];
  options.deathSignal = SIGTERM;  // lets Xvfb remove its lock file
  const bool started = process_.Start(options, error);
  // The parent must give up its write end, so that the death of Xvfb ends the read below instead
  // of using up the timeout.
  close(displayPipe[1]);
  if (!started) {
    close(displayPipe[0]);
    return false;
  }

  std::string number;
  bool complete = false;
  while (!complete) {
    pollfd fd{displayPipe[0], POLLIN, 0};
    const int left = MillisecondsLeft(deadline);
    if (left == 0) break;
    const int ready = poll(&fd, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    // Bytes are read singly up to the newline, so "99" and a newline become display ":99". An
    // empty line, any other character or an early end leaves complete false.
    char c;
    const ssize_t got = read(displayPipe[0], &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // Xvfb ended before naming a display
    if (c == '\n') {
      complete = !number.empty();
      if (!complete) break;
    } else if (c >= '0' && c <= '9') {
      number += c;
    } else {
      break;
    }
  }
  close(displayPipe[0]);
  if (!complete) {
    *error = process_.Running() ? "Xvfb named no display in time"
                                : "Xvfb ended: " + DescribeStatus(*process_.ExitStatus());
    Stop();
    return false;
  }
  display_ = ":" + number;
  // Each probe opens and closes a connection; -noreset keeps the server from resetting when its
  // last client leaves. The deadline is still the one set before Xvfb was started.
  while (!CanConnect(display_)) {
    if (!process_.Running() || Clock::now() >= deadline) {
      *error = "cannot connect to Xvfb on " + display_;
      Stop();
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool CanConnect(const std::string& display) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XCloseDisplay(connection);
  return true;
}

bool SendDeleteWindow(const std::string& display, unsigned long window, std::string* error) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) {
    *error = "cannot connect to " + display;
    return false;
  }
  // X errors (a window that is gone) come back here instead of ending the
  // test through Xlib's default handler.
  LastXError = 0;
  const auto previous = XSetErrorHandler(RecordXError);
  const Atom protocols = XInternAtom(connection, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);

  Atom* list = nullptr;
  int count = 0;
  // This waits for the server's reply, so an error about a vanished window has reached LastXError
  // by the time it returns.
  const bool gotList = XGetWMProtocols(connection, window, &list, &count) != 0;
  const bool listed = gotList && std::find(list, list + count, deleteWindow) != list + count;
  if (list != nullptr) XFree(list);

  bool ok = false;
  if (!listed) {
    *error = LastXError != 0 ? "cannot read the window's WM_PROTOCOLS (X error " +
                                   std::to_string(LastXError) + ")"
                             : "the window does not take WM_DELETE_WINDOW";
  } else {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection, window, False, NoEventMask, &event);
    // XSendEvent only queues the request. XSync waits until the server has handled it, so
    // LastXError then shows whether the window was still there.
    XSync(connection, False);
    ok = LastXError == 0;
    if (!ok)
      *error = "sending WM_DELETE_WINDOW failed (X error " + std::to_string(LastXError) + ")";
  }
  XSetErrorHandler(previous);
  XCloseDisplay(connection);
  return ok;
}

}  // namespace kresmar::e2e
