// The record of temporary files against a signal that ends the program, in
// a child process each: a file and its record come and go together, on
// whichever thread the signal is handled.
#include "platform/temporary_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <signal.h>
#include <unistd.h>

namespace kresmar {
namespace {

namespace fs = std::filesystem;

// Proves that a signal ends the process with 128 plus its number and takes the recorded temporary
// files with it. Each case runs in a child process that installs this handler, makes files under a
// TemporaryFileStep, records them and raises signals at a chosen moment. The parent then compares
// the exit status and what is left in the shared folder. A signal raised inside a step has to take
// effect only after the step, since the file is not yet on record.
extern "C" void EndOnSignal(int signal) { RemoveTemporaryFilesAndExit(128 + signal); }

void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// The unnamed stream closes at the end of the statement, so the file is on disk before the
// caller's next line.
void Make(const fs::path& file) { std::ofstream(file) << "part"; }

class TemporaryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep runs side by side out of each other's folder.
    folder_ = fs::temp_directory_path() /
              ("kresmar-temporary-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // Directory order is unspecified; comparing the list directly works because no case expects more
  // than one name.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path folder_;
};

TEST_F(TemporaryFiles, ASignalEndsTheProgramWithoutTheFilesOfTheSavesUnderWay) {
  const fs::path a = folder_ / "a.part";
  const fs::path b = folder_ / "b.part";
  const fs::path done = folder_ / "done.png";
  struct Case {
    const char* what;
    std::function<void()> run;
    int status;
    std::vector<std::string> left;
  };
  const std::vector<Case> cases = {
      {"a signal between making a file and recording it",
       [&] {
         // Declared before the step, so it is destroyed after it: when the step ends, the record
         // still names the file.
         TemporaryFileRecord record;
         const TemporaryFileStep step;
         Make(a);
         raise(SIGTERM);
         record.Record(a.c_str());
       },
       128 + SIGTERM,
       {}},
      {"a signal handled on another thread while this one makes its file",
       [&] {
         TemporaryFileRecord record;
         const TemporaryFileStep step;
         Make(a);
         // The step stays open until join returns, so a handler that waited on that thread for the
         // step to end would deadlock.
         std::thread([] { raise(SIGINT); }).join();
         record.Record(a.c_str());
       },
       128 + SIGINT,
       {}},
      {"two threads' files, a signal between their steps",
       [&] {
         TemporaryFileRecord first;
         TemporaryFileRecord second;
         std::thread([&] {
           const TemporaryFileStep step;
           Make(a);
           first.Record(a.c_str());
         }).join();
         {
           const TemporaryFileStep step;
           Make(b);
           second.Record(b.c_str());
         }
         // No step is open here, and one record was filled by a thread that has already finished;
         // both files must still go, with status 129.
         raise(SIGHUP);
       },
       128 + SIGHUP,
       {}},
      {"a second signal during the step: the first one's status",
       [&] {
         TemporaryFileRecord record;
         const TemporaryFileStep step;
         Make(a);
         raise(SIGTERM);
         raise(SIGHUP);
         record.Record(a.c_str());
       },
       128 + SIGTERM,
       {}},
      {"a file renamed into place keeps it, the other one goes",
       [&] {
         TemporaryFileRecord kept;
         TemporaryFileRecord renamed;
         {
           const TemporaryFileStep step;
           Make(b);
           kept.Record(b.c_str());
           Make(a);
           renamed.Record(a.c_str());
         }
         const TemporaryFileStep step;
         fs::rename(a, done);
         // At this point the record still names a, which the rename has moved; done.png must
         // survive while b, still recorded, is removed.
         raise(SIGTERM);
         renamed.Forget();
       },
       128 + SIGTERM,
       {"done.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          InstallHandlers();
          c.run();
          // Only the signal ends it, with its status.
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(c.status), "");
    EXPECT_EQ(Entries(), c.left);
    // Empties the folder, so that the next case does not find done.png among its own entries.
    for (const std::string& name : c.left) fs::remove(folder_ / name);
  }
}

}  // namespace
}  // namespace kresmar
#endif
