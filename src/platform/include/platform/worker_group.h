// Worker threads that one thread starts and waits for. Plain C++.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kresmar {

// Threads started by one thread to share its work. What a worker throws
// (std::bad_alloc above all) does not end the program, as it would out of
// a bare std::thread: the group keeps the first failure, tells the others
// to stop, and Finish throws it on the starting thread once every worker
// has ended, so that it is reported there as that thread's own.
//
// No thread outlives the group: destroyed with workers running (the
// starting thread's own exception passing, say), it tells them to stop and
// waits for them.
class WorkerGroup {
 public:
  // `stop` wakes workers that wait for one another and makes them end; it
  // runs on the thread that failed, or on the starting thread, and may run
  // more than once. Workers that only loop look at Stopping() instead.
  explicit WorkerGroup(std::function<void()> stop = {}) : stop_(std::move(stop)) {}
  WorkerGroup(const WorkerGroup&) = delete;
  WorkerGroup& operator=(const WorkerGroup&) = delete;
  ~WorkerGroup() {
    if (threads_.empty()) return;
    Stop();
    Join();
  }

  // Starts `work` on a thread of its own. False when the system gives no
  // further thread (std::system_error) or no memory for one: then nothing
  // was started, and the caller does that share of the work itself or with
  // the workers it has.
  template <typename Work>
  bool Start(Work work) {
    try {
      threads_.emplace_back([this, work = std::move(work)]() mutable {
        try {
          work();
        } catch (...) {
          Fail(std::current_exception());
        }
      });
      return true;
    } catch (const std::system_error&) {
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // Workers started so far.
  std::size_t Started() const { return threads_.size(); }

  // A worker failed or the group was told to stop: the work may end early.
  bool Stopping() const { return stopping_.load(std::memory_order_relaxed); }

  // Tells every worker to stop.
  void Stop() {
    stopping_.store(true, std::memory_order_relaxed);
    if (stop_) stop_();
  }

  // Waits for every worker to end, then throws the first failure, if there
  // was one, on this thread.
  void Finish() {
    Join();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void Join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  void Fail(std::exception_ptr failure) noexcept {
    // Only the first is kept; it is read after the join.
    if (!failed_.exchange(true)) failure_ = std::move(failure);
    Stop();
  }

  std::function<void()> stop_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> failed_{false};
  std::exception_ptr failure_;
};

// Runs `work(band, first, end)` over the rows 0 to `rows` in as many bands
// as there are threads (no more than rows), each band on a thread of its
// own; the bands the system gives no thread for are worked on the calling
// thread, after the first. What a band throws is thrown here once all have
// ended.
template <typename Work>
void InBands(int rows, unsigned threads, const Work& work) {
  const int bands = static_cast<int>(
      std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max(rows, 0)))));
  WorkerGroup group;
  int started = 1;
  while (started < bands && group.Start([&work, started, rows, bands] {
    work(started, rows * started / bands, rows * (started + 1) / bands);
  })) {
    ++started;
  }
  work(0, 0, rows / bands);
  for (int band = started; band < bands; ++band) {
    work(band, rows * band / bands, rows * (band + 1) / bands);
  }
  group.Finish();
}

}  // namespace kresmar
