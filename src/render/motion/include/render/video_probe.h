// What a video file holds, read with FFmpeg's libraries: its size, rate,
// codec, frames and the comment that carries its recipe. Plain C++ on
// FFmpeg.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/result.h"

namespace kresmar {

// What a video file holds, as its container tells it.
struct VideoFacts {
  int width = 0;
  int height = 0;
  double fps = 0;
  std::int64_t frames = 0;  // counted packet by packet
  std::string codec;        // FFmpeg's name of the codec
  std::string pixels;       // FFmpeg's name of its pixel format ("yuv420p")
  std::optional<std::string> comment;
};
// The facts, or why the file cannot be read as a video (Czech, one line).
Result<VideoFacts> ReadVideoFacts(const std::filesystem::path& path);
// The same from a whole video file in memory.
Result<VideoFacts> ReadVideoFactsInMemory(std::string_view bytes);

// A path as FFmpeg's file functions take it: UTF-8 on Windows, the
// system's own bytes elsewhere.
std::string FfmpegPath(const std::filesystem::path& path);

}  // namespace kresmar
