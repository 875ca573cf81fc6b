// The temporary files of the saves under way, recorded for a signal handler
// that ends the program: a save cut off by a signal leaves nothing behind.
//
// A temporary file is made and recorded, or removed (or renamed into place,
// an atomic rename over the target) and forgotten, within one step: a TemporaryFileStep alive on
// the thread that does it. Several threads may save at once, each its own files. A signal that
// comes during a step, whichever thread handles it, ends the program only when every step under way
// is over, so the handler never finds a file that is not yet recorded nor a record being changed; a
// step that would begin after such a signal waits for the end instead.
//
// Plain C++. The files are removed where the system has unlink(); elsewhere
// (Windows) the program only ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <system_error>

#include "engine/result.h"

namespace kresmar {

class TemporaryFileStep {
 public:
  TemporaryFileStep();
  // Ends the program here when a signal came during the step.
  ~TemporaryFileStep();
  TemporaryFileStep(const TemporaryFileStep&) = delete;
  TemporaryFileStep& operator=(const TemporaryFileStep&) = delete;
};

// One temporary file, removed on a signal while it is recorded. Record()
// and Forget() belong in the step that makes or removes the file; a record
// still held when it is destroyed is forgotten then. Neither allocates nor
// throws: a save short of memory cannot lose its file's record.
class TemporaryFileRecord {
 public:
  TemporaryFileRecord() = default;
  ~TemporaryFileRecord();
  TemporaryFileRecord(const TemporaryFileRecord&) = delete;
  TemporaryFileRecord& operator=(const TemporaryFileRecord&) = delete;

  // Records the file of this name (as the system takes it) in place of the
  // one recorded before, if any. A name longer than the system takes in a
  // call (which no file can have been made under) is not recorded.
  void Record(const std::filesystem::path::value_type* name) noexcept;
  void Forget() noexcept;

 private:
  friend struct TemporaryFileList;
  static constexpr std::size_t kNameSize = 4096;
  char name_[kNameSize] = {};
  bool listed_ = false;
  std::atomic<TemporaryFileRecord*> previous_{nullptr};
  std::atomic<TemporaryFileRecord*> next_{nullptr};
  std::atomic<const char*> text_{nullptr};
};

// A new, empty file beside `target`, in its folder, made for the program
// alone and recorded in `record`: a save or a video is written into it and
// renamed into place once it is complete.
struct TemporaryBeside {
  std::filesystem::path name;
  // Where the system has descriptors: open for writing; else -1 (closed).
  int fd = -1;
};
// The temporary file's name is the target's with a dot and six letters or
// digits after it. A target name so long that this would pass the longest
// name a folder takes (255) keeps as much of its start as fits. The
// system's error when the file cannot be made.
Result<TemporaryBeside, std::error_code> MakeTemporaryBeside(const std::filesystem::path& target,
                                                             TemporaryFileRecord& record);

// For a signal handler, and safe to call there: removes every recorded
// temporary file and ends the program with `status` (not 0), at once or, while a
// step is under way, when the last such step is over. When it is called
// again before the end (a second signal), the first call's status holds.
// Returns only when the end is left to a step.
void RemoveTemporaryFilesAndExit(int status) noexcept;

}  // namespace kresmar
