// The progress bar of a render on standard error.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kresmar {

// The bar's line: ProgressLine (render_options.h) and the note after it,
// when there is one.
std::string ProgressBarLine(std::uint64_t done, std::uint64_t total, double elapsedSeconds,
                            const std::string& note);

// A bar on standard error once a render has taken a second, and only when
// standard error is a terminal and the user did not ask for quiet. It shows
// the share done and the time left, reckoned from the start of the render,
// and the `note` (long work, say) after them.
class ProgressBar {
 public:
  ProgressBar(std::uint64_t total, bool quiet, std::string note = {});
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(std::uint64_t done, std::uint64_t total);
  void Update(std::uint64_t done);

 private:
  using Clock = std::chrono::steady_clock;
  std::uint64_t total_;
  bool shown_;
  std::string note_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_;
};

}  // namespace kresmar
