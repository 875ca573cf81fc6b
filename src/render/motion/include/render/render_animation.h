// Drawing an animation's frames on every core and writing them as PNG
// frames or as video, and putting PNG frames together into a video.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/recipe.h"
#include "engine/result.h"
#include "render/animation.h"
#include "render/render_figure.h"

namespace kresmar {

struct RenderedFrame {
  QImage image;
  Recipe recipe;  // the recipe of the frame as drawn
};

// Frame `frame` drawn alone by the single-picture renderer: the recipe of
// the frame with its own pass count. Throws std::runtime_error (Czech) when
// the picture cannot be allocated.
RenderedFrame RenderAnimationFrame(const Recipe& base, const Animation& animation,
                                   std::uint32_t frame, const RenderSettings& settings = {});

// The recipe text a frame carries: its own recipe, which draws it alone,
// and the animation's lines, which draw the whole animation again.
std::string FrameRecipeText(const Recipe& drawn, const Animation& animation, std::uint32_t frame);

struct AnimationJob {
  Recipe base;  // every setting but the swept ones, with the pass count
  Animation animation;
  MovieFormat format = MovieFormat::Frames;
  QString output;           // a frame pattern or the video's name
  std::uint32_t first = 0;  // the frames drawn, numbered as in the whole
  std::uint32_t last = 0;
  // Threads in all: frames are drawn side by side, and when there are more
  // threads than frames each frame is drawn on several.
  unsigned threads = 1;
  int fps = kDefaultFps;
  int quality = kDefaultQuality;
  VideoColour colour = VideoColour::Subsampled;
  // The most the frames in flight may take together; 0: what a render may
  // take (RenderMemoryLimit).
  std::uint64_t memoryLimit = 0;
};

// How many frames are drawn side by side: as many as the threads and the
// frames allow, fewer when the frames in flight would take more memory than
// the job's limit (each worker's frame being drawn, the frames drawn ahead
// of the writer, and an estimate of the video encoder's own). None fit:
// the reason, as for a single picture that is too large.
Result<unsigned> FrameWorkers(const AnimationJob& job);

// Told how many of `total` frames are done.
using FrameProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Draws the job's frames and writes them. A success when everything was
// written, else one line (Czech) saying what failed; a video is then not
// there under its name at all, and of PNG frames only whole ones are.
// Memory or a thread the system refuses outside what a frame reports
// itself (std::bad_alloc, std::system_error) is thrown on the calling
// thread, once every worker has ended, with the same files left.
Result<void> RunAnimationJob(const AnimationJob& job, const FrameProgress& progress = {});

// Puts the PNG frames that `pattern` names, from the lowest number there to
// the highest without a gap, together into a video. The video's comment
// is the first frame's recipe. A success, or one line (Czech) saying what
// failed.
Result<void> EncodeFrames(const QString& pattern, const QString& output, MovieFormat format,
                          int fps, int quality, const FrameProgress& progress = {},
                          VideoColour colour = VideoColour::Subsampled);

// The recipe text in a video's comment tag, or why there is none: the file
// cannot be read, or it has no recipe.
// The comment is held to what every recipe is: UTF-8, at most
// kMaxRecipeBytes.
Result<std::string> ReadVideoRecipe(const QString& path);
// The same from a whole video file in memory.
Result<std::string> ReadVideoRecipeInMemory(std::string_view bytes);

// Whether the file at `path` is one of the videos kresmar-render writes.
bool IsVideoFile(const QString& path);

}  // namespace kresmar
