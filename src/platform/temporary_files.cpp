#include "platform/temporary_files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#define KRESMAR_HAVE_UNLINK 1
#endif

namespace kresmar {

namespace {

// The steps under way, on every thread.
std::atomic<int> gSteps{0};
// The status to end with once a signal has come; 0 before.
std::atomic<int> gStatus{0};
// The records, newest first. The threads that change the list take the
// lock, always within a step; the handler takes none and reads the list
// only while no step is under way.
std::atomic<TemporaryFileRecord*> gFirst{nullptr};
std::atomic_flag gChanging = ATOMIC_FLAG_INIT;
// The steps open on this thread, one within another.
thread_local int tDepth = 0;

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<TemporaryFileRecord*>::is_always_lock_free);
static_assert(std::atomic<const char*>::is_always_lock_free);

class ListLock {
 public:
  ListLock() noexcept {
    while (gChanging.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  ~ListLock() { gChanging.clear(std::memory_order_release); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
};

}  // namespace

struct TemporaryFileList {
  static void Add(TemporaryFileRecord& record) {
    TemporaryFileRecord* const first = gFirst.load();
    record.previous_.store(nullptr);
    record.next_.store(first);
    if (first != nullptr) first->previous_.store(&record);
    gFirst.store(&record);
    record.listed_ = true;
  }

  static void Drop(TemporaryFileRecord& record) {
    if (!record.listed_) return;
    TemporaryFileRecord* const previous = record.previous_.load();
    TemporaryFileRecord* const next = record.next_.load();
    if (previous != nullptr) {
      previous->next_.store(next);
    } else {
      gFirst.store(next);
    }
    if (next != nullptr) next->previous_.store(previous);
    record.listed_ = false;
  }

  // Only async-signal-safe calls.
  static void RemoveAll() noexcept {
#if defined(KRESMAR_HAVE_UNLINK)
    for (const TemporaryFileRecord* record = gFirst.load(); record != nullptr;
         record = record->next_.load()) {
      const char* const name = record->text_.load();
      if (name != nullptr && name[0] != '\0') ::unlink(name);
    }
#endif
  }
};

namespace {

[[noreturn]] void RemoveAllAndExit() noexcept {
  TemporaryFileList::RemoveAll();
  std::_Exit(gStatus.load());
}

void EndStep() noexcept {
  // The last step to end after a signal ends the program. A handler that
  // found no step under way ends it itself.
  if (gSteps.fetch_sub(1) == 1 && gStatus.load() != 0) RemoveAllAndExit();
}

}  // namespace

TemporaryFileStep::TemporaryFileStep() {
  // A step within a step of the same thread is part of it.
  if (tDepth++ > 0) return;
  gSteps.fetch_add(1);
  if (gStatus.load() == 0) return;
  // A signal has come, and the files are being removed: nothing may change
  // the list any more. The program ends at the end of the last step (this
  // one, when no other is under way) or in the handler.
  EndStep();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

TemporaryFileStep::~TemporaryFileStep() {
  if (--tDepth == 0) EndStep();
}

TemporaryFileRecord::~TemporaryFileRecord() {
  if (listed_) Forget();
}

void TemporaryFileRecord::Record(const std::filesystem::path::value_type* name) noexcept {
  const TemporaryFileStep step;
  const ListLock lock;
  TemporaryFileList::Drop(*this);
#if defined(KRESMAR_HAVE_UNLINK)
  const std::size_t length = std::strlen(name);
  if (length >= kNameSize) return;
  std::memcpy(name_, name, length + 1);
#else
  // Nothing is removed here; the record only keeps its place.
  static_cast<void>(name);
  name_[0] = '\0';
#endif
  text_.store(name_);
  TemporaryFileList::Add(*this);
}

void TemporaryFileRecord::Forget() noexcept {
  const TemporaryFileStep step;
  const ListLock lock;
  TemporaryFileList::Drop(*this);
}

void RemoveTemporaryFilesAndExit(int status) noexcept {
  int none = 0;
  gStatus.compare_exchange_strong(none, status);
  // A step under way, perhaps the one this signal interrupted, ends the
  // program when it is over: its file and its record go together.
  if (gSteps.load() > 0) return;
  RemoveAllAndExit();
}

Result<TemporaryBeside, std::error_code> MakeTemporaryBeside(const std::filesystem::path& target,
                                                             TemporaryFileRecord& record) {
  using Native = std::filesystem::path::string_type;
  // The longest name a folder takes, and what the temporary name adds.
  constexpr std::size_t kLongestName = 255;
  constexpr std::size_t kAdded = 7;
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  Native base = target.filename().native();
  if (base.size() + kAdded > kLongestName) base.resize(kLongestName - kAdded);
  std::random_device device;
  std::mt19937 random(device());
  std::uniform_int_distribution<int> letter(0, 61);
  const TemporaryFileStep step;
  for (int attempt = 0; attempt < 100; ++attempt) {
    Native name = base;
    name += '.';
    for (int i = 0; i < 6; ++i) name += static_cast<Native::value_type>(kLetters[letter(random)]);
    TemporaryBeside made;
    made.name = target.parent_path() / std::filesystem::path(name);
#if defined(_WIN32)
    FILE* file = _wfopen(made.name.c_str(), L"wbx");
    if (file != nullptr) {
      std::fclose(file);
      record.Record(made.name.c_str());
      return made;
    }
#else
    made.fd = ::open(made.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made.fd >= 0) {
      record.Record(made.name.c_str());
      return made;
    }
#endif
    if (errno != EEXIST) return Unexpected(std::error_code(errno, std::generic_category()));
  }
  return Unexpected(std::error_code(EEXIST, std::generic_category()));
}

}  // namespace kresmar
