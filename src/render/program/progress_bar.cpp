/*
 * Redraws one line on standard error by returning to its start on each accepted Update. The
 * destructor ends that line only if it was ever drawn, so a short render leaves no blank line.
 */
#include "progress_bar.h"

#include <cstdio>

#include "platform/interrupt_cleanup.h"
#include "render/render_options.h"
#include "terminal.h"

namespace kresmar {

std::string ProgressBarLine(std::uint64_t done, std::uint64_t total, double elapsedSeconds,
                            const std::string& note) {
  std::string line = ProgressLine(done, total, elapsedSeconds);
  if (!note.empty()) line += " (" + note + ")";
  return line;
}

ProgressBar::ProgressBar(std::uint64_t total, bool quiet, std::string note)
    : total_(total), shown_(!quiet && IsTerminal(stderr)), note_(std::move(note)) {}

ProgressBar::~ProgressBar() {
  if (drawn_) {
    std::fputs("\n", stderr);
    MarkLineOpen(false);
  }
}

void ProgressBar::Update(std::uint64_t done, std::uint64_t total) {
  total_ = total;
  Update(done);
}

void ProgressBar::Update(std::uint64_t done) {
  if (!shown_ || total_ == 0) return;
  const auto now = Clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  // The first draw and a call that reaches the total skip the 100 ms wait: 40 ms after a draw, 99
  // of 100 is dropped but 100 of 100 is shown.
  if (drawn_ && now - last_ < std::chrono::milliseconds(100) && done < total_) return;
  last_ = now;
  drawn_ = true;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  // Blanks after the line clear a longer one before it.
  std::fprintf(stderr, "\r%s   ", ProgressBarLine(done, total_, elapsed, note_).c_str());
  std::fflush(stderr);
  // A signal now ends the line before its message.
  MarkLineOpen(true);
}

}  // namespace kresmar
