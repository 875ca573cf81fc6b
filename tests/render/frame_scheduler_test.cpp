// The scheduler that draws frames on several threads and hands them on in
// order, with a bounded number in flight.
#include "render/frame_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kresmar {
namespace {

// A result that counts how many of its kind exist at once.
struct Counted {
  static inline std::atomic<int> alive{0};
  static inline std::atomic<int> most{0};
  std::uint32_t frame = 0;
  explicit Counted(std::uint32_t f) : frame(f) { Born(); }
  Counted(const Counted& other) : frame(other.frame) { Born(); }
  Counted(Counted&& other) noexcept : frame(other.frame) { Born(); }
  ~Counted() { --alive; }
  static void Born() {
    const int now = ++alive;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
  }
};

TEST(FrameScheduler, HandsFramesOnInOrderWithFewInFlight) {
  for (const unsigned threads : {1u, 4u, 50u}) {
    SCOPED_TRACE(threads);
    Counted::alive = 0;
    Counted::most = 0;
    std::vector<std::uint32_t> order;
    RenderInOrder<Counted>(
        5, 40, threads, 2 * threads,
        [](std::uint32_t frame) {
          // Later frames finish first now and then.
          std::this_thread::sleep_for(std::chrono::microseconds((frame * 7919) % 500));
          return Counted(frame);
        },
        [&](std::uint32_t frame, Counted& result) {
          EXPECT_EQ(result.frame, frame);
          order.push_back(frame);
          return true;
        });
    std::vector<std::uint32_t> expected;
    for (std::uint32_t k = 5; k < 45; ++k) expected.push_back(k);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Counted::alive, 0);
    // Of the frames in flight (2 per worker) each exists at most twice at
    // once, while it is put in its place; and the one handed on.
    EXPECT_LE(Counted::most, static_cast<int>(4 * std::min(threads, 40u) + 1));
  }
}

// The writer's false stops the work; a drawing or the writer that throws
// stops it too, and its exception comes out once every worker has ended.
TEST(FrameScheduler, StopsWhenTheWriterOrADrawingFails) {
  std::vector<std::uint32_t> order;
  RenderInOrder<int>(
      0, 100, 4, 8, [](std::uint32_t frame) { return static_cast<int>(frame); },
      [&](std::uint32_t frame, int&) {
        order.push_back(frame);
        return frame < 9;
      });
  EXPECT_EQ(order.size(), 10u);

  for (const bool writer : {false, true}) {
    SCOPED_TRACE(writer ? "the writer throws" : "a drawing throws");
    std::atomic<int> drawn{0};
    order.clear();
    std::string thrown;
    try {
      RenderInOrder<int>(
          0, 1000, 4, 8,
          [&](std::uint32_t frame) {
            ++drawn;
            if (!writer && frame == 20) throw std::runtime_error("Snímek 20 selhal.");
            return static_cast<int>(frame);
          },
          [&](std::uint32_t frame, int&) {
            if (writer && frame == 20) throw std::bad_alloc();
            order.push_back(frame);
            return true;
          });
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    } catch (const std::bad_alloc&) {
      thrown = "bad_alloc";
    }
    EXPECT_EQ(thrown, writer ? "bad_alloc" : "Snímek 20 selhal.");
    EXPECT_LE(order.size(), 20u);
    // Nothing is drawn far past the failure.
    EXPECT_LT(drawn.load(), 40);
  }
}

}  // namespace
}  // namespace kresmar
