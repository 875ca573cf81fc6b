// What the video files' code shares on FFmpeg's libraries: their errors in
// words, their logging kept quiet, owning pointers, frames of 32-bit
// pixels and the filter graph's ends. For the files of this folder alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "render/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kresmar {

std::string AvError(int code);

// FFmpeg's own messages would be a second line for one failure; the
// program says what failed itself.
void QuietLibraries();

// The layout of a 32-bit pixel 0xffRRGGBB in memory, as FFmpeg names it.
constexpr AVPixelFormat kPixelFormat = AV_PIX_FMT_RGB32;

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

struct GraphDeleter {
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphDeleter>;

// A frame of 32-bit pixels holding a copy of `source`.
FramePtr PixelFrame(int width, int height, const VideoFrame& source, std::int64_t pts);

// A buffer source of 32-bit pixels of this size in `graph`.
AVFilterContext* PixelSource(AVFilterGraph* graph, const char* name, int width, int height,
                             int fps);
AVFilterContext* Sink(AVFilterGraph* graph);

// Why a graph with the filter `name` could not be made: the filter is
// missing from this FFmpeg, or (with the filter there and its settings
// fixed) there was no memory for it; `onWhat` begins the latter ("Na
// video").
std::string FilterFailure(const char* name, const char* onWhat);

}  // namespace kresmar
