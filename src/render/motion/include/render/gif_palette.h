// The one palette of an animated GIF, chosen from every frame it will show
// (FFmpeg's palettegen filter). Plain C++ on FFmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/result.h"
#include "render/video_writer.h"

namespace kresmar {

// The palette of a GIF, chosen from every frame it will show.
class GifPalette {
 public:
  // The palette's filter for frames of this size, or why FFmpeg has none
  // (Czech, one line, as every failure here).
  static Result<std::unique_ptr<GifPalette>> Start(int width, int height);
  ~GifPalette();
  GifPalette(const GifPalette&) = delete;
  GifPalette& operator=(const GifPalette&) = delete;

  Result<void> Add(const VideoFrame& frame);
  // At most 256 colours 0xffRRGGBB.
  Result<std::vector<std::uint32_t>> Finish();

  struct State;

 private:
  explicit GifPalette(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace kresmar
