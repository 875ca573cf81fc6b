/*
 * Runs the two movie commands: Encode makes a movie from frames named by a pattern, and Animate
 * renders the frames of a plan. Both check the output before the long work starts, report progress
 * through a ProgressBar and return 0 or the exit code given to Fail.
 */
#include "animate.h"

#include <QString>

#include "messages.h"
#include "output_check.h"
#include "progress_bar.h"
#include "render/render_animation.h"

namespace kresmar {

// The caller must have set both the frame pattern and the movie format, as they are dereferenced
// without a test.
int Encode(const RenderOptions& options) {
  const QString output = QString::fromStdString(options.output);
  if (const Result<void> writable = CheckOutput(output); !writable) {
    return Fail(kExitFailed, writable.error());
  }
  ProgressBar bar(1, options.quiet);
  const Result<void> encoded = EncodeFrames(
      QString::fromStdString(*options.animation.encodePattern), output, *options.movie,
      options.animation.fps.value_or(kDefaultFps),
      options.animation.quality.value_or(kDefaultQuality),
      [&](std::uint64_t done, std::uint64_t total) { bar.Update(done, total); },
      options.animation.colour.value_or(VideoColour::Subsampled));
  return encoded ? 0 : Fail(kExitFailed, encoded.error());
}

// Needs a plan with an animation and options with a movie format. Everything that can be refused
// early is checked before RunAnimationJob.
int Animate(const RenderOptions& options, const RenderPlan& plan) {
  AnimationJob job;
  job.base = plan.picture.recipe;
  job.animation = *plan.animation;
  job.format = *options.movie;
  job.output = QString::fromStdString(options.output);
  job.first = plan.firstFrame;
  job.last = plan.lastFrame;
  job.threads = plan.threads;
  job.fps = options.animation.fps.value_or(kDefaultFps);
  job.quality = options.animation.quality.value_or(kDefaultQuality);
  job.colour = options.animation.colour.value_or(VideoColour::Subsampled);
  // 4:2:0 in H.264 takes even sides only.
  const int width = plan.picture.width;
  const int height = plan.picture.height;
  // Only warns; the job keeps its size. Each side is rounded up to even, so 641 × 480 is announced
  // as 642 × 480.
  if (job.format == MovieFormat::Mp4 && job.colour == VideoColour::Subsampled &&
      (width % 2 != 0 || height % 2 != 0)) {
    Warn(options, "Video MP4 má v 4:2:0 sudé strany: obrázek " + std::to_string(width) + " × " +
                      std::to_string(height) + " bodů se doplní na " +
                      std::to_string((width + 1) / 2 * 2) + " × " +
                      std::to_string((height + 1) / 2 * 2) +
                      " opakováním krajního sloupce a řádku (--chroma 444 ho nechá, jak je).");
  }
  // Separate frames have no single output file, so the name of the first frame to be written is
  // checked instead.
  const QString firstName = job.format == MovieFormat::Frames
                                ? QString::fromStdString(FrameFileName(options.output, job.first))
                                : job.output;
  if (const Result<void> writable = CheckOutput(firstName); !writable) {
    return Fail(kExitFailed, writable.error());
  }
  // Frames whose memory in flight no number of workers keeps within the
  // limit are refused as a picture that is too large is.
  if (const Result<unsigned> fit = FrameWorkers(job); !fit) {
    return Fail(kExitBadUsage, fit.error());
  }
  // The plan's warnings wait until both checks have passed, so a refused job does not print them.
  for (const std::string& warning : plan.warnings) Warn(options, warning);
  ProgressBar bar(1, options.quiet, LongWorkNote(plan));
  const Result<void> written = RunAnimationJob(
      job, [&](std::uint64_t done, std::uint64_t total) { bar.Update(done, total); });
  return written ? 0 : Fail(kExitFailed, written.error());
}

}  // namespace kresmar
