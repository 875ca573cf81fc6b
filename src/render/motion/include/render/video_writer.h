// Animations written as video through FFmpeg's libraries: MP4 (H.264),
// WebM (VP9) and animated GIF with one palette for the whole animation.
// Plain C++ on FFmpeg; frames come as 32-bit pixels 0xffRRGGBB.
//
// A video is written to a temporary file next to its final name and put
// under that name only once it is complete: a failure leaves no partial
// file there and an existing file as it was. A name that is a link to a
// file replaces that file; one that is a folder, a pipe or a device is
// refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"
#include "render/animation.h"

namespace kresmar {

enum class VideoKind { Mp4, WebM, Gif };

struct VideoSettings {
  VideoKind kind = VideoKind::Mp4;
  int width = 0;
  int height = 0;
  int fps = 30;
  int quality = 75;     // 0 to 100, 100 the best
  std::string comment;  // the container's comment tag (the recipe)
  // An MP4's or a WebM's colours (a GIF has its palette).
  VideoColour colour = VideoColour::Subsampled;
  int threads = 0;  // the encoder's threads; 0: as many as it likes
  // A GIF's colours, from a GifPalette of the same frames.
  std::vector<std::uint32_t> palette;
};

// One frame: `height` rows of `width` pixels 0xffRRGGBB, rows `stride`
// bytes apart.
struct VideoFrame {
  const std::uint8_t* pixels = nullptr;
  std::ptrdiff_t stride = 0;
};

// The largest side of an MP4 (H.264) or WebM (VP9) video, and of a GIF.
inline constexpr int kMaxVideoSide = 16384;
inline constexpr int kMaxGifSide = 65535;
// A GIF's frame times are whole hundredths of a second: above this rate two
// frames would fall on one time.
inline constexpr int kMaxGifFps = 100;

// Whether a video of this kind can be written at this size and rate: a
// success, or the reason (Czech, one line). A render checks it before it
// draws the first frame; Open checks it again.
Result<void> CheckVideoSettings(VideoKind kind, int width, int height, int fps);

class VideoWriter {
 public:
  // Starts a video that will be called `path`, or says why it cannot start
  // (Czech, one line): an encoder missing, a size the format cannot take, a
  // folder that takes no file.
  static Result<std::unique_ptr<VideoWriter>> Open(const std::filesystem::path& path,
                                                   const VideoSettings& settings);
  ~VideoWriter();  // unfinished: the temporary file is removed
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // The next frame, of the size the video was opened with. Each failure
  // here and in Finish is one line (Czech).
  Result<void> Write(const VideoFrame& frame);
  // Ends the video and puts it under its name.
  Result<void> Finish();

  struct State;

 private:
  explicit VideoWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace kresmar
