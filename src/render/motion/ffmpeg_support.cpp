/*
 * Turns FFmpeg's C calls into the strings, owning pointers and graph ends that the code on top of
 * it works with. PixelFrame wraps a caller's pixels in a timed frame that a graph can take in at
 * PixelSource and give out at Sink. Failed allocations come back as null, and FilterFailure then
 * words the reason.
 */
#include "ffmpeg_support.h"

#include <cstring>

#include "render/video_probe.h"

namespace kresmar {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void QuietLibraries() {
  // A static's initialiser runs once, even when several threads arrive together.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
}

FramePtr PixelFrame(int width, int height, const VideoFrame& source, std::int64_t pts) {
  FramePtr frame(av_frame_alloc());
  if (!frame) return nullptr;
  // av_frame_get_buffer sizes the buffer from these three fields, so they come first.
  frame->format = kPixelFormat;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  for (int y = 0; y < height; ++y) {
    // FFmpeg may pad its rows, so linesize can exceed width * 4 and one copy of the whole block
    // would shear the picture.
    std::memcpy(frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0],
                source.pixels + static_cast<std::ptrdiff_t>(y) * source.stride,
                static_cast<std::size_t>(width) * 4);
  }
  frame->pts = pts;
  frame->sample_aspect_ratio = {1, 1};
  return frame;
}

AVFilterContext* PixelSource(AVFilterGraph* graph, const char* name, int width, int height,
                             int fps) {
  // With fps 30 the time base is 1/30, so a pts of 45 means 1.5 seconds.
  const std::string args = "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
                           ":pix_fmt=" + std::to_string(static_cast<int>(kPixelFormat)) +
                           ":time_base=1/" + std::to_string(fps) + ":pixel_aspect=1/1";
  AVFilterContext* source = nullptr;
  if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), name, args.c_str(),
                                   nullptr, graph) < 0) {
    return nullptr;
  }
  return source;
}

AVFilterContext* Sink(AVFilterGraph* graph) {
  AVFilterContext* sink = nullptr;
  if (avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                   nullptr, graph) < 0) {
    return nullptr;
  }
  // The graph owns this context; callers must not free it.
  return sink;
}

std::string FilterFailure(const char* name, const char* onWhat) {
  if (avfilter_get_by_name(name) == nullptr) {
    return std::string("FFmpeg nemá filtr ") + name + ", GIF nelze zapsat.";
  }
  return std::string(onWhat) + " není dost paměti.";
}

std::string FfmpegPath(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return "file:" + std::string(text.begin(), text.end());
#else
  // The prefix keeps a name such as "a:b.gif" from being read as a protocol "a".
  return "file:" + path.string();
#endif
}

}  // namespace kresmar
