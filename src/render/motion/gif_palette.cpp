/*
 * Runs frames through a small filter graph, source to palettegen to sink, and reads one palette
 * out at the end. Start builds the graph, each Add pushes a copied frame into it, and Finish
 * closes the input, which is what makes the filter emit its result. Finish therefore comes last
 * and works once.
 */
#include "render/gif_palette.h"

#include <cstring>

#include "ffmpeg_support.h"

namespace kresmar {

struct GifPalette::State {
  int width = 0;
  int height = 0;
  std::int64_t frames = 0;
  // Owns both filter contexts below, which are valid only as long as it lives.
  GraphPtr graph;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
};

GifPalette::GifPalette(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr can delete State only where the type is complete.
GifPalette::~GifPalette() = default;

Result<std::unique_ptr<GifPalette>> GifPalette::Start(int width, int height) {
  QuietLibraries();
  auto state = std::make_unique<State>();
  state->width = width;
  state->height = height;
  state->graph.reset(avfilter_graph_alloc());
  if (!state->graph) return Unexpected("Na paletu GIF není dost paměti.");
  state->source = PixelSource(state->graph.get(), "in", width, height, 30);
  state->sink = Sink(state->graph.get());
  AVFilterContext* generate = nullptr;
  // Every pixel of every frame counts, not only those that change.
  const bool made = state->source != nullptr && state->sink != nullptr &&
                    avfilter_graph_create_filter(&generate, avfilter_get_by_name("palettegen"),
                                                 "palette", "max_colors=256:stats_mode=full",
                                                 nullptr, state->graph.get()) >= 0 &&
                    avfilter_link(state->source, 0, generate, 0) >= 0 &&
                    avfilter_link(generate, 0, state->sink, 0) >= 0 &&
                    avfilter_graph_config(state->graph.get(), nullptr) >= 0;
  // Returning drops `state`, which frees the half-built graph.
  if (!made) return Unexpected(FilterFailure("palettegen", "Na paletu GIF"));
  return std::unique_ptr<GifPalette>(new GifPalette(std::move(state)));
}

Result<void> GifPalette::Add(const VideoFrame& frame) {
  State& s = *state_;
  // The running count serves as pts, so timestamps rise 0, 1, 2 in the order of the calls.
  FramePtr pixels = PixelFrame(s.width, s.height, frame, s.frames++);
  if (!pixels || av_buffersrc_add_frame(s.source, pixels.get()) < 0) {
    return Unexpected("Na paletu GIF není dost paměti.");
  }
  return {};
}

Result<std::vector<std::uint32_t>> GifPalette::Finish() {
  State& s = *state_;
  FramePtr palette(av_frame_alloc());
  // A null frame marks the end of the input; the sink has no palette to give before that.
  if (!palette || av_buffersrc_add_frame(s.source, nullptr) < 0 ||
      av_buffersink_get_frame(s.sink, palette.get()) < 0 ||
      palette->width * palette->height != 256) {
    return Unexpected("Paletu GIF nelze vybrat.");
  }
  std::vector<std::uint32_t> colours(256);
  for (int i = 0; i < 256; ++i) {
    // The palette is a 16 by 16 picture read row by row: entry 35 is row 2, column 3, at 2 *
    // linesize + 12 bytes.
    std::memcpy(&colours[i], palette->data[0] + (i / 16) * palette->linesize[0] + (i % 16) * 4, 4);
  }
  return colours;
}

}  // namespace kresmar
