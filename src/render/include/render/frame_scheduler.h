// Frames drawn on several threads and handed on in their order. Plain C++.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kresmar {

// Draws the frames `first` to `first + count - 1` with `render(frame)` on up
// to `threads` workers, and hands each result to `deliver(frame, result)` on
// the calling thread, strictly in the frames' order; `deliver` returns
// false to stop. A worker starts a frame only while fewer than `inFlight`
// frames wait to be handed on or are being drawn, so at most `inFlight`
// results exist at once besides the one being delivered, whatever `count`
// is. A `render` that throws stops the work; the result is then the
// exception's text, otherwise empty.
template <typename Result, typename Render, typename Deliver>
std::string RenderInOrder(std::uint32_t first, std::uint32_t count, unsigned threads,
                          std::size_t inFlight, Render render, Deliver deliver) {
  if (count == 0) return {};
  if (inFlight == 0) inFlight = 1;
  if (threads == 0) threads = 1;
  if (threads > count) threads = count;

  std::mutex mutex;
  std::condition_variable roomFreed;   // a result was handed on, or stop
  std::condition_variable resultDone;  // a result is ready, or stop
  std::vector<std::optional<Result>> ready(inFlight);
  std::uint32_t next = 0;       // the next frame to start, from `first`
  std::uint32_t delivered = 0;  // frames handed on
  bool stop = false;
  std::string error;

  const auto fail = [&](std::string message) {
    std::lock_guard lock(mutex);
    if (error.empty()) error = message.empty() ? std::string("?") : std::move(message);
    stop = true;
  };
  const auto work = [&] {
    for (;;) {
      std::uint32_t frame = 0;
      {
        std::unique_lock lock(mutex);
        roomFreed.wait(lock, [&] { return stop || next >= count || next < delivered + inFlight; });
        if (stop || next >= count) return;
        frame = next++;
      }
      try {
        Result result = render(first + frame);
        std::lock_guard lock(mutex);
        ready[frame % inFlight].emplace(std::move(result));
      } catch (const std::exception& e) {
        fail(e.what());
      } catch (...) {
        fail({});
      }
      resultDone.notify_all();
    }
  };

  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error& e) {
      // Fewer threads than asked for still draw every frame.
      if (workers.empty()) return e.what();
      break;
    }
  }

  for (std::uint32_t frame = 0; frame < count; ++frame) {
    std::optional<Result> result;
    {
      std::unique_lock lock(mutex);
      resultDone.wait(lock, [&] { return stop || ready[frame % inFlight].has_value(); });
      if (stop) break;
      result.emplace(std::move(*ready[frame % inFlight]));
      ready[frame % inFlight].reset();
    }
    bool carryOn = false;
    try {
      carryOn = deliver(first + frame, *result);
    } catch (const std::exception& e) {
      fail(e.what());
    }
    {
      std::lock_guard lock(mutex);
      ++delivered;
      if (!carryOn) stop = true;
    }
    roomFreed.notify_all();
    if (!carryOn) break;
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  roomFreed.notify_all();
  for (std::thread& worker : workers) worker.join();
  return error;
}

}  // namespace kresmar
