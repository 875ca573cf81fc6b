/*
 * Encodes a sequence of pictures into an MP4, WebM or GIF file through FFmpeg and puts the result
 * under its final name only once it is complete. Open builds the chain of container, encoder and
 * pixel conversion around a temporary file, Write feeds it one picture per call, and Finish
 * flushes it and renames the file. MP4 and WebM pictures pass through the scaler, GIF pictures
 * through a palette filter, and both meet again in the same encoder and packet loop. One State
 * object owns the chain, and its destructor clears away a video that was not finished.
 */
#include "render/video_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "ffmpeg_support.h"
#include "gif_comment.h"
#include "platform/temporary_files.h"
#include "render/video_probe.h"

namespace kresmar {

namespace {

// A temporary file next to `path` that nobody has (platform/temporary_files.h),
// created empty and kept in `record`, or why the folder takes none.
Result<std::filesystem::path> CreateTemporary(const std::filesystem::path& path,
                                              TemporaryFileRecord& record) {
  Result<TemporaryBeside, std::error_code> made = MakeTemporaryBeside(path, record);
  if (!made) {
    // A bare file name such as "a.mp4" has an empty parent path, so the message names the folder
    // as "." instead of printing nothing.
    const std::filesystem::path folder = path.parent_path();
    return Unexpected("Do složky „" + (folder.empty() ? std::string(".") : folder.string()) +
                      "“ nelze zapisovat: " + made.error().message() + ".");
  }
#if !defined(_WIN32)
  // FFmpeg opens it again by its name.
  ::close(made->fd);
#endif
  return std::move(made->name);
}

// Maps quality 100 to 0 and quality 0 to `worst`, linearly between them; the + 50 rounds to the
// nearest whole number. Quality 75 with a worst of 51 gives (25 * 51 + 50) / 100 = 13, and with a
// worst of 63 it gives 16.
int QualityToCrf(int quality, int worst) {
  return static_cast<int>((static_cast<long>(100 - quality) * worst + 50) / 100);
}

}  // namespace

// Checks upper limits alone: the sides against the limit of the format, and the frame rate for
// GIF. Open calls it before a temporary file exists, so a refusal here leaves nothing on the disk.
Result<void> CheckVideoSettings(VideoKind kind, int width, int height, int fps) {
  const std::string size = std::to_string(width) + " × " + std::to_string(height) + " bodů";
  switch (kind) {
    case VideoKind::Mp4:
    case VideoKind::WebM:
      if (width > kMaxVideoSide || height > kMaxVideoSide) {
        return Unexpected(std::string("Video ") + (kind == VideoKind::Mp4 ? "MP4" : "WebM") +
                          " má nejvýše " + std::to_string(kMaxVideoSide) +
                          " bodů na stranu, obrázek má " + size + ".");
      }
      return {};
    case VideoKind::Gif:
      if (width > kMaxGifSide || height > kMaxGifSide) {
        return Unexpected("GIF má nejvýše " + std::to_string(kMaxGifSide) +
                          " bodů na stranu, obrázek má " + size + ".");
      }
      if (fps > kMaxGifFps) {
        return Unexpected("GIF udává časy snímků v setinách sekundy, má tedy nejvýše " +
                          std::to_string(kMaxGifFps) + " snímků za sekundu (volba --fps).");
      }
      return {};
  }
  // A kind that none of the cases names passes without a limit.
  return {};
}

// What one video holds while it is written. The raw FFmpeg pointers start as null and are filled
// in step by step by Open, so the destructor has to cope with a State that was abandoned after any
// of those steps.
struct VideoWriter::State {
  VideoSettings settings;
  // The encoded size: the picture's, or one more for an odd side of 4:2:0.
  int codedWidth = 0;
  int codedHeight = 0;
  // Where Finish puts the video; for a link to a file, Open stores the file behind it.
  std::filesystem::path path;
  // Empty until Open has created the file, which tells the destructor whether there is something
  // to remove.
  std::filesystem::path temporary;
  TemporaryFileRecord record;  // of `temporary`
  // The destructor frees this context and the codec's; the stream belongs to the format context
  // and goes with it.
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  FramePtr converted;  // the frame in the encoder's pixel format
  PacketPtr packet;
  // A GIF's frames go through the palette's filter.
  GraphPtr graph;
  // Both filter contexts belong to `graph`, so they are not freed on their own.
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  // The number of pictures taken so far, which is also the time stamp of the next one in units of
  // 1 / fps.
  std::int64_t frames = 0;
  bool headerWritten = false;
  // Set as soon as Finish tries the trailer, whether or not that succeeds, because a muxer must
  // not be given its trailer twice.
  bool trailerWritten = false;
  // Set after the rename; until then the destructor treats the temporary file as rubbish.
  bool finished = false;

  // The order matters: the trailer is written through the open file, so it comes before the file
  // is closed, and the file is closed before its format context is freed and its name removed. The
  // freeing calls for the scaler and codec accept null.
  ~State() {
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
    // A muxer frees what it holds between packets only in its trailer (the
    // GIF muxer its last packet), so a video given up after its header
    // still gets one, into the file that is removed below.
    if (headerWritten && !trailerWritten) av_write_trailer(format);
    if (format != nullptr) {
      // After Finish has closed the file, `pb` is null and is not closed a second time.
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    // Removal ignores its error, since a destructor has nobody to report it to, and the record is
    // forgotten together with the file.
    if (!finished && !temporary.empty()) {
      const TemporaryFileStep step;
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      record.Forget();
    }
  }

  // Hands the encoder's packets to the container.
  Result<void> Drain() {
    // Runs until the encoder has no packet ready: EAGAIN means it wants another frame, EOF that it
    // has been flushed. Both are normal ends, so one frame may yield no packet, one or several.
    for (;;) {
      const int received = avcodec_receive_packet(codec, packet.get());
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return {};
      if (received < 0) return Unexpected("Kodér videa selhal: " + AvError(received) + ".");
      // The encoder counts in 1 / fps, but the muxer may have chosen its own time base when the
      // header was written. At 25 fps and a stream time base of 1/12800, time stamp 3 becomes 3 *
      // 512 = 1536. Without this step the video would play at the wrong speed.
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer takes over the packet's data and leaves the packet blank, so the same packet
      // serves for the next round.
      const int written = av_interleaved_write_frame(format, packet.get());
      if (written < 0) return Unexpected("Video nelze zapsat: " + AvError(written) + ".");
    }
  }

  // Sends one frame and collects what comes out; a null frame starts the flush. Because the
  // packets are drained after each send, the encoder has room for the next frame and EAGAIN is not
  // expected here.
  Result<void> Encode(AVFrame* frame) {
    const int sent = avcodec_send_frame(codec, frame);
    if (sent < 0) return Unexpected("Kodér videa selhal: " + AvError(sent) + ".");
    return Drain();
  }

  // Takes what the palette's filter has given so far to the encoder.
  Result<void> DrainFilter() {
    for (;;) {
      // A new frame for each round; the encoder keeps its own reference to the data, so ours may
      // be freed at the end of the round.
      FramePtr mapped(av_frame_alloc());
      if (!mapped) return Unexpected("Na snímek videa není dost paměti.");
      const int got = av_buffersink_get_frame(sink, mapped.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
      if (got < 0) return Unexpected("Barvy snímku GIF nelze vybrat: " + AvError(got) + ".");
      if (Result<void> encoded = Encode(mapped.get()); !encoded) return encoded;
    }
  }

  // Builds a graph with two inputs: the pictures go to pad 0 of paletteuse, the 16 x 16 palette to
  // pad 1, and the mapped pictures come out at the sink. The palette is fed here, once, before the
  // first picture; Write then adds to `source` alone.
  Result<void> OpenGifFilter() {
    graph.reset(avfilter_graph_alloc());
    if (!graph) return Unexpected("Na video není dost paměti.");
    source = PixelSource(graph.get(), "in", settings.width, settings.height, settings.fps);
    AVFilterContext* paletteSource = PixelSource(graph.get(), "palette", 16, 16, settings.fps);
    AVFilterContext* use = nullptr;
    sink = Sink(graph.get());
    // The chain of && stops at the first step that fails, so a later step is not run with a filter
    // that was not made. The graph is configured last, when its links are in place.
    const bool made =
        source != nullptr && paletteSource != nullptr && sink != nullptr &&
        avfilter_graph_create_filter(&use, avfilter_get_by_name("paletteuse"), "use", "dither=none",
                                     nullptr, graph.get()) >= 0 &&
        avfilter_link(source, 0, use, 0) >= 0 && avfilter_link(paletteSource, 0, use, 1) >= 0 &&
        avfilter_link(use, 0, sink, 0) >= 0 && avfilter_graph_config(graph.get(), nullptr) >= 0;
    if (!made) return Unexpected(FilterFailure("paletteuse", "Na video"));
    // The palette is one 16 x 16 picture, the colours row by row; the
    // filter keeps it for every frame after it.
    FramePtr palette(av_frame_alloc());
    if (!palette) return Unexpected("Na video není dost paměti.");
    palette->format = kPixelFormat;
    palette->width = 16;
    palette->height = 16;
    if (av_frame_get_buffer(palette.get(), 0) < 0) {
      return Unexpected("Na video není dost paměti.");
    }
    // Entry i goes to row i / 16 and column i % 16, at four bytes a pixel: entry 35 lands in row
    // 2, column 3. The row offset uses linesize because FFmpeg may pad its rows. Places beyond the
    // end of a shorter palette get 0xff000000, and entries past 256 are not read.
    for (int i = 0; i < 256; ++i) {
      const std::uint32_t colour =
          i < static_cast<int>(settings.palette.size()) ? settings.palette[i] : 0xff000000u;
      std::memcpy(palette->data[0] + (i / 16) * palette->linesize[0] + (i % 16) * 4, &colour, 4);
    }
    palette->pts = 0;
    // The null frame after the palette marks the end of that input, so the filter does not wait
    // for another palette before it maps the pictures.
    if (av_buffersrc_add_frame(paletteSource, palette.get()) < 0 ||
        av_buffersrc_add_frame(paletteSource, nullptr) < 0) {
      return Unexpected("Paletu GIF nelze použít.");
    }
    return {};
  }
};

VideoWriter::VideoWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is a complete type, as the unique_ptr needs it to be for its deletion.
VideoWriter::~VideoWriter() = default;

// Sets up everything up to the first frame. A failure returns early and lets `state` go out of
// scope, whose destructor then undoes the steps already taken. `fps` has to be above zero, since
// it becomes the denominator of the time base.
Result<std::unique_ptr<VideoWriter>> VideoWriter::Open(const std::filesystem::path& path,
                                                       const VideoSettings& settings) {
  QuietLibraries();
  auto state = std::make_unique<State>();
  state->settings = settings;
  state->path = path;
  // A link to a file is followed: the video replaces the file it points to.
  // Anything else that is not a plain file (a folder, a pipe, a device) is
  // no place for a video, which is written to a temporary file first.
  std::error_code status;
  // This follows links. A path where nothing exists yet is fine and skips the checks below.
  const std::filesystem::file_status target = std::filesystem::status(path, status);
  if (std::filesystem::exists(target)) {
    if (!std::filesystem::is_regular_file(target)) {
      return Unexpected("„" + path.string() +
                        "“ není obyčejný soubor; video se ukládá jen do souboru.");
    }
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, status))) {
      // If the link cannot be resolved, the path stays as it was given.
      const std::filesystem::path resolved = std::filesystem::canonical(path, status);
      if (!status) state->path = resolved;
    }
  }

  const char* formatName = "mp4";
  const AVCodec* encoder = nullptr;
  AVPixelFormat pixels = AV_PIX_FMT_YUV420P;
  switch (settings.kind) {
    case VideoKind::Mp4:
      // Exact colours are RGB itself, which x264 encodes as its own codec.
      encoder = avcodec_find_encoder_by_name(settings.colour == VideoColour::Lossless ? "libx264rgb"
                                                                                      : "libx264");
      // Without libx264, another H.264 encoder will do for ordinary colours. Lossless video gets
      // no such substitute, because it depends on the RGB input and options of libx264rgb.
      if (encoder == nullptr && settings.colour != VideoColour::Lossless) {
        encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
      }
      if (encoder == nullptr) {
        return Unexpected("FFmpeg nemá kodér H.264 (libx264), video MP4 nelze zapsat.");
      }
      break;
    case VideoKind::WebM:
      formatName = "webm";
      encoder = avcodec_find_encoder_by_name("libvpx-vp9");
      if (encoder == nullptr) encoder = avcodec_find_encoder(AV_CODEC_ID_VP9);
      if (encoder == nullptr) {
        return Unexpected("FFmpeg nemá kodér VP9 (libvpx), video WebM nelze zapsat.");
      }
      break;
    case VideoKind::Gif:
      formatName = "gif";
      // GIF frames reach the encoder as palette indices, which is what the palette filter puts
      // out.
      pixels = AV_PIX_FMT_PAL8;
      encoder = avcodec_find_encoder(AV_CODEC_ID_GIF);
      if (encoder == nullptr) {
        return Unexpected("FFmpeg nemá kodér GIF, animaci GIF nelze zapsat.");
      }
      break;
  }
  if (Result<void> checked =
          CheckVideoSettings(settings.kind, settings.width, settings.height, settings.fps);
      !checked) {
    return Unexpected(std::move(checked).error());
  }
  // Exact colours skip the conversion to YUV, whose rounding would lose them. The encoders take
  // RGB in different layouts: packed BGR0 for x264, planar GBRP for VP9.
  const bool exact = settings.colour == VideoColour::Lossless;
  if (settings.kind != VideoKind::Gif) {
    if (exact) {
      pixels = settings.kind == VideoKind::Mp4 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_GBRP;
    } else if (settings.colour == VideoColour::Full) {
      // Full colour keeps a colour sample for each pixel, so the sides need not be even.
      pixels = AV_PIX_FMT_YUV444P;
    }
  }
  // H.264 in 4:2:0 halves both sides for the colour, which an odd side
  // cannot be: the picture gets one more column or row, a copy of its last.
  const bool halved = settings.kind == VideoKind::Mp4 && pixels == AV_PIX_FMT_YUV420P;
  // Rounds up to an even number: 641 becomes 642, while 640 stays 640.
  state->codedWidth = halved ? (settings.width + 1) / 2 * 2 : settings.width;
  state->codedHeight = halved ? (settings.height + 1) / 2 * 2 : settings.height;
  const AVOutputFormat* container = av_guess_format(formatName, nullptr, nullptr);
  if (container == nullptr) {
    return Unexpected(std::string("FFmpeg neumí zapsat formát ") + formatName + ".");
  }

  Result<std::filesystem::path> temporary = CreateTemporary(path, state->record);
  if (!temporary) return Unexpected(std::move(temporary).error());
  // From here on the destructor removes the file unless Finish completes.
  state->temporary = std::move(*temporary);
  const std::string url = FfmpegPath(state->temporary);
  // Builds the message for a failed step; code 0 stands for a failure without an FFmpeg error text
  // to add.
  const auto failed = [](const std::string& what, int code) {
    return Unexpected(what + (code < 0 ? ": " + AvError(code) : std::string()) + ".");
  };
  if (avformat_alloc_output_context2(&state->format, container, nullptr, url.c_str()) < 0 ||
      state->format == nullptr) {
    return failed("Na video není dost paměti", 0);
  }
  if (const int opened = avio_open(&state->format->pb, url.c_str(), AVIO_FLAG_WRITE); opened < 0) {
    return failed("Video nelze zapsat", opened);
  }

  state->codec = avcodec_alloc_context3(encoder);
  state->packet.reset(av_packet_alloc());
  if (state->codec == nullptr || !state->packet) return failed("Na video není dost paměti", 0);
  AVCodecContext* codec = state->codec;
  codec->width = state->codedWidth;
  codec->height = state->codedHeight;
  // With a tick of 1 / fps, a frame's time stamp is simply its number: frame 50 at 25 fps is shown
  // at 2 s.
  codec->time_base = {1, settings.fps};
  codec->framerate = {settings.fps, 1};
  codec->sample_aspect_ratio = {1, 1};
  codec->pix_fmt = pixels;
  codec->thread_count = settings.threads;
  AVDictionary* codecOptions = nullptr;
  if (settings.kind != VideoKind::Gif) {
    // A key frame every two seconds, so that players can seek.
    codec->gop_size = 2 * settings.fps;
    // The pixels are sRGB; they are converted with and tagged as BT.709.
    codec->color_primaries = AVCOL_PRI_BT709;
    // These fields are tags for the player and do not change a pixel. They must agree with the
    // conversion set on the scaler further down, or the colours would come out shifted.
    codec->color_trc = AVCOL_TRC_IEC61966_2_1;
    codec->colorspace = exact ? AVCOL_SPC_RGB : AVCOL_SPC_BT709;
    codec->color_range = exact ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  }
  if (settings.kind == VideoKind::Mp4) {
    av_dict_set(&codecOptions, "preset", "medium", 0);
    if (exact) {
      // A quantiser of 0 is x264's lossless mode.
      av_dict_set_int(&codecOptions, "qp", 0, 0);
    } else {
      // x264's scale for 8-bit video ends at 51; VP9's, used below, ends at 63.
      av_dict_set_int(&codecOptions, "crf", QualityToCrf(settings.quality, 51), 0);
    }
  } else if (settings.kind == VideoKind::WebM) {
    // Constant quality: no bit rate, only the quality asked for.
    codec->bit_rate = 0;
    if (exact) {
      av_dict_set_int(&codecOptions, "lossless", 1, 0);
    } else {
      av_dict_set_int(&codecOptions, "crf", QualityToCrf(settings.quality, 63), 0);
    }
    av_dict_set(&codecOptions, "deadline", "good", 0);
    av_dict_set(&codecOptions, "cpu-used", "4", 0);
    av_dict_set(&codecOptions, "row-mt", "1", 0);
  }
  // Containers such as MP4 keep the encoder's parameters in their header instead of in the stream.
  // The encoder has to know this before it is opened.
  if ((container->flags & AVFMT_GLOBALHEADER) != 0) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Options the encoder does not know stay in the dictionary instead of failing the call; the
  // dictionary is freed either way.
  const int codecOpened = avcodec_open2(codec, encoder, &codecOptions);
  av_dict_free(&codecOptions);
  if (codecOpened == AVERROR(ENOMEM)) return failed("Na kodér videa není dost paměti", 0);
  if (codecOpened < 0) return failed("Kodér videa nelze spustit", codecOpened);

  state->stream = avformat_new_stream(state->format, nullptr);
  if (state->stream == nullptr) return failed("Na video není dost paměti", 0);
  // Copied after the encoder is opened, since opening fills in the header data that the container
  // needs, and before the container's header is written.
  if (const int copied = avcodec_parameters_from_context(state->stream->codecpar, codec);
      copied < 0) {
    return failed("Kodér videa nelze spustit", copied);
  }
  // Only a wish: writing the header may replace it, which is why Drain converts the time stamps.
  state->stream->time_base = codec->time_base;
  state->stream->avg_frame_rate = codec->framerate;
  state->stream->r_frame_rate = codec->framerate;
  // Metadata has to be set before the header is written. For a GIF the comment is added in Finish.
  if (!settings.comment.empty()) {
    av_dict_set(&state->format->metadata, "comment", settings.comment.c_str(), 0);
  }
  AVDictionary* muxerOptions = nullptr;
  // The index at the front, so that a player can start before the end has
  // arrived.
  if (settings.kind == VideoKind::Mp4) av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
  // A GIF repeats for ever.
  if (settings.kind == VideoKind::Gif) av_dict_set(&muxerOptions, "loop", "0", 0);
  const int headerWritten = avformat_write_header(state->format, &muxerOptions);
  av_dict_free(&muxerOptions);
  if (headerWritten < 0) return failed("Video nelze zapsat", headerWritten);
  // From now on an abandoned video needs a trailer before its context is freed.
  state->headerWritten = true;

  if (settings.kind == VideoKind::Gif) {
    if (Result<void> filter = state->OpenGifFilter(); !filter) {
      return Unexpected(std::move(filter).error());
    }
  } else {
    // Source and target have the same size, the picture's own, so this converts the pixel format
    // and scales nothing but the colour planes. The extra column and row of an odd picture are
    // filled in by Write.
    state->scaler = sws_getContext(
        settings.width, settings.height, kPixelFormat, settings.width, settings.height, pixels,
        SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    state->converted.reset(av_frame_alloc());
    if (state->scaler == nullptr || !state->converted) {
      return failed("Snímky nelze převést na video", 0);
    }
    // The picture is full range (1) and the video limited range (0), both with BT.709
    // coefficients, matching the tags above. The last three values are neutral: brightness 0, and
    // contrast and saturation 1.0 in 16.16 fixed point.
    if (!exact) {
      sws_setColorspaceDetails(state->scaler, sws_getCoefficients(SWS_CS_ITU709), 1,
                               sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    }
    state->converted->format = pixels;
    // Allocated at the coded size, so that there is room for the extra column and row.
    state->converted->width = state->codedWidth;
    state->converted->height = state->codedHeight;
    if (av_frame_get_buffer(state->converted.get(), 0) < 0) {
      return failed("Na snímek videa není dost paměti", 0);
    }
  }
  return std::unique_ptr<VideoWriter>(new VideoWriter(std::move(state)));
}

// Expects a picture of the size given to Open. It may return before a packet has been written for
// this picture, because the encoder can hold frames back until Finish.
Result<void> VideoWriter::Write(const VideoFrame& frame) {
  State& s = *state_;
  const std::int64_t pts = s.frames++;
  if (s.settings.kind == VideoKind::Gif) {
    FramePtr pixels = PixelFrame(s.settings.width, s.settings.height, frame, pts);
    if (!pixels) return Unexpected("Na snímek videa není dost paměti.");
    // On success the filter takes over the frame's data, and `pixels` is left with an empty frame
    // to free.
    if (const int added = av_buffersrc_add_frame(s.source, pixels.get()); added < 0) {
      return Unexpected("Barvy snímku GIF nelze vybrat: " + AvError(added) + ".");
    }
    return s.DrainFilter();
  }
  // The encoder may still refer to the previous picture's buffer. This gives the frame a buffer of
  // its own in that case; otherwise the conversion below would overwrite a picture that is still
  // waiting to be encoded.
  if (const int writable = av_frame_make_writable(s.converted.get()); writable < 0) {
    return Unexpected("Na snímek videa není dost paměti.");
  }
  const std::uint8_t* planes[1] = {frame.pixels};
  const int strides[1] = {static_cast<int>(frame.stride)};
  sws_scale(s.scaler, planes, strides, 0, s.settings.height, s.converted->data,
            s.converted->linesize);
  // An odd side's extra column and row repeat the last of the picture (its
  // colour planes, at half the size, are whole already).
  std::uint8_t* luma = s.converted->data[0];
  const std::ptrdiff_t lumaStride = s.converted->linesize[0];
  // For a width of 5 coded as 6, column 5 takes the value of column 4 in each row of the picture.
  if (s.codedWidth > s.settings.width) {
    for (int y = 0; y < s.settings.height; ++y) {
      luma[y * lumaStride + s.settings.width] = luma[y * lumaStride + s.settings.width - 1];
    }
  }
  // Comes after the column, so that the copied row already includes the extra pixel and the corner
  // is filled too.
  if (s.codedHeight > s.settings.height) {
    std::memcpy(luma + s.settings.height * lumaStride, luma + (s.settings.height - 1) * lumaStride,
                static_cast<std::size_t>(s.codedWidth));
  }
  s.converted->pts = pts;
  return s.Encode(s.converted.get());
}

// Flushes from the front of the chain to its end: filter, encoder, container, file. It is called
// once, after the last picture. When a step fails, `finished` stays false and the destructor
// removes the temporary file, leaving the target as it was.
Result<void> VideoWriter::Finish() {
  State& s = *state_;
  if (s.settings.kind == VideoKind::Gif) {
    // The null frame tells the filter that no more pictures come, so that it releases what it
    // still holds.
    if (av_buffersrc_add_frame(s.source, nullptr) < 0) {
      return Unexpected("Animaci GIF nelze dokončit.");
    }
    if (Result<void> drained = s.DrainFilter(); !drained) return drained;
  }
  // Brings out the frames the encoder has kept back; without it the end of the video would be
  // missing.
  if (Result<void> encoded = s.Encode(nullptr); !encoded) return encoded;
  s.trailerWritten = true;
  if (const int trailer = av_write_trailer(s.format); trailer < 0) {
    return Unexpected("Video nelze zapsat: " + AvError(trailer) + ".");
  }
  // Writes are buffered, so an error such as a full disk may show up only here or on closing. The
  // stored error is read first because closing frees `pb`.
  const int pending = s.format->pb->error;
  const int closed = avio_closep(&s.format->pb);
  if (pending < 0 || closed < 0) {
    return Unexpected("Video nelze zapsat: " + AvError(pending < 0 ? pending : closed) + ".");
  }
  if (s.settings.kind == VideoKind::Gif && !s.settings.comment.empty()) {
    // FFmpeg's GIF writer keeps no comment: the recipe goes in afterwards.
    TemporaryFileRecord commented;
    Result<std::filesystem::path> made = CreateTemporary(s.path, commented);
    if (!made) return Unexpected(std::move(made).error());
    const std::filesystem::path withComment = std::move(*made);
    const bool copied = CopyGifWithComment(s.temporary, withComment, s.settings.comment);
    {
      // The copy that failed goes, or else the file without the comment,
      // which the one with it replaces.
      const TemporaryFileStep step;
      std::error_code ignored;
      std::filesystem::remove(copied ? s.temporary : withComment, ignored);
      if (copied) {
        // The commented copy takes the place of the first file in both the state and its record,
        // so that a failed rename still removes the right one.
        s.temporary = withComment;
        s.record.Record(s.temporary.c_str());
      }
      // Nothing is left for this record: the copy is either removed or now kept by the state's
      // record.
      commented.Forget();
    }
    // The file without the comment is still the state's temporary one and goes with the
    // destructor.
    if (!copied) return Unexpected("Animaci GIF nelze zapsat: zápis selhal.");
  }
  std::error_code renamed;
  {
    const TemporaryFileStep step;
    // The target changes at this step and not before. The record is forgotten only on success;
    // after a failure the destructor still needs it.
    std::filesystem::rename(s.temporary, s.path, renamed);
    if (!renamed) s.record.Forget();
  }
  if (renamed) {
    return Unexpected("Video nelze uložit pod názvem „" + s.path.string() +
                      "“: " + renamed.message() + ".");
  }
  s.finished = true;
  return {};
}

}  // namespace kresmar
