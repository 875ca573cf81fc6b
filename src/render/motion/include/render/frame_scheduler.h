// Frames drawn on several threads and handed on in their order. Plain C++.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/worker_group.h"

namespace kresmar {

// Draws the frames `first` to `first + count - 1` with `render(frame)` on up
// to `threads` workers, and hands each result to `deliver(frame, result)` on
// the calling thread, strictly in the frames' order; `deliver` returns
// false to stop. The results wait in a reorder buffer of `inFlight` slots
// (frame k in slot k % inFlight), and the buffer gives back-pressure: a
// worker starts a frame only while fewer than `inFlight` frames wait to be
// handed on or are being drawn, so at most `inFlight` results exist at once
// besides the one being delivered, whatever `count` is. A `render` or `deliver` that throws stops
// the work, and once every worker has ended the first such exception is thrown here. When the
// system gives fewer threads than asked for, those it gives draw every
// frame; when it gives none, the calling thread draws them.
template <typename Drawn, typename Render, typename Deliver>
void RenderInOrder(std::uint32_t first, std::uint32_t count, unsigned threads, std::size_t inFlight,
                   Render render, Deliver deliver) {
  if (count == 0) return;
  if (inFlight == 0) inFlight = 1;
  if (threads == 0) threads = 1;
  if (threads > count) threads = count;

  std::mutex mutex;
  std::condition_variable roomFreed;   // a result was handed on, or stop
  std::condition_variable resultDone;  // a result is ready, or stop
  std::vector<std::optional<Drawn>> ready(inFlight);
  std::uint32_t next = 0;       // the next frame to start, from `first`
  std::uint32_t delivered = 0;  // frames handed on
  bool stop = false;

  const auto halt = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    roomFreed.notify_all();
    resultDone.notify_all();
  };
  WorkerGroup workers(halt);
  const auto work = [&] {
    for (;;) {
      std::uint32_t frame = 0;
      {
        std::unique_lock lock(mutex);
        roomFreed.wait(lock, [&] { return stop || next >= count || next < delivered + inFlight; });
        if (stop || next >= count) return;
        frame = next++;
      }
      Drawn result = render(first + frame);
      {
        std::lock_guard lock(mutex);
        ready[frame % inFlight].emplace(std::move(result));
      }
      resultDone.notify_all();
    }
  };
  for (unsigned i = 0; i < threads; ++i) {
    if (!workers.Start(work)) break;
  }
  if (workers.Started() == 0) {
    for (std::uint32_t frame = 0; frame < count; ++frame) {
      Drawn result = render(first + frame);
      if (!deliver(first + frame, result)) break;
    }
    return;
  }

  for (std::uint32_t frame = 0; frame < count; ++frame) {
    std::optional<Drawn> result;
    {
      std::unique_lock lock(mutex);
      resultDone.wait(lock, [&] { return stop || ready[frame % inFlight].has_value(); });
      if (stop) break;
      result.emplace(std::move(*ready[frame % inFlight]));
      ready[frame % inFlight].reset();
    }
    const bool carryOn = deliver(first + frame, *result);
    {
      std::lock_guard lock(mutex);
      ++delivered;
      if (!carryOn) stop = true;
    }
    roomFreed.notify_all();
    if (!carryOn) break;
  }
  halt();
  workers.Finish();
}

}  // namespace kresmar
