/*
 * Reads a video's size, rate, codec, packet count and comment tag through FFmpeg. Both entry
 * points open an input, one from a path and one from bytes through MemoryInput's callbacks, then
 * hand it to FactsOf, which leaves closing to guard objects in its callers. The facts are copied
 * out as numbers and strings, so they outlive the input.
 */
#include "render/video_probe.h"

#include <algorithm>
#include <cstring>

#include "ffmpeg_support.h"

namespace kresmar {

namespace {

// A whole file in memory as FFmpeg's input.
struct MemoryInput {
  // Not owned: the caller's bytes must stay in place until the input is closed.
  std::string_view bytes;
  std::int64_t at = 0;

  static int Read(void* opaque, std::uint8_t* out, int size) {
    auto& in = *static_cast<MemoryInput*>(opaque);
    const std::int64_t left = static_cast<std::int64_t>(in.bytes.size()) - in.at;
    // FFmpeg expects AVERROR_EOF at the end, not 0. With 100000 bytes and requests of 65536, the
    // calls return 65536, then 34464, then AVERROR_EOF.
    if (left <= 0) return AVERROR_EOF;
    const int count = static_cast<int>(std::min<std::int64_t>(size, left));
    std::memcpy(out, in.bytes.data() + in.at, static_cast<std::size_t>(count));
    in.at += count;
    return count;
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto& in = *static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(in.bytes.size());
    // A question about the size, not a move, so the position stays as it was.
    if ((whence & AVSEEK_SIZE) != 0) return size;
    std::int64_t to = offset;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        break;
      case SEEK_CUR:
        to += in.at;
        break;
      case SEEK_END:
        to += size;
        break;
      default:
        return AVERROR(EINVAL);
    }
    // The end itself is a valid position; the next Read there reports the end of the file.
    if (to < 0 || to > size) return AVERROR(EINVAL);
    in.at = to;
    return to;
  }
};

// The facts of an opened input.
Result<VideoFacts> FactsOf(AVFormatContext* format) {
  if (const int found = avformat_find_stream_info(format, nullptr); found < 0) {
    return Unexpected("Video nelze přečíst: " + AvError(found) + ".");
  }
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return Unexpected("V souboru není žádné video.");
  const AVStream* stream = format->streams[index];
  VideoFacts facts;
  facts.width = stream->codecpar->width;
  facts.height = stream->codecpar->height;
  // The average rate is preferred; a zero numerator means it is unknown. A rate of 30000/1001
  // gives about 29.97, and a zero denominator gives 0 instead of a division.
  const AVRational rate =
      stream->avg_frame_rate.num != 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  facts.fps = rate.den != 0 ? av_q2d(rate) : 0;
  facts.codec = avcodec_get_name(stream->codecpar->codec_id);
  if (const char* name =
          av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format))) {
    facts.pixels = name;
  }
  if (const AVDictionaryEntry* comment = av_dict_get(format->metadata, "comment", nullptr, 0)) {
    facts.comment = std::string(comment->value);
  }
  PacketPtr packet(av_packet_alloc());
  if (!packet) return Unexpected("Na čtení videa není dost paměti.");
  // Counting moves the input forward through its packets, so the tags and parameters are taken
  // before it. Each packet is released before the next is read into the same object.
  while (av_read_frame(format, packet.get()) >= 0) {
    if (packet->stream_index == index) ++facts.frames;
    av_packet_unref(packet.get());
  }
  return facts;
}

struct InputCloser {
  AVFormatContext*& format;
  ~InputCloser() { avformat_close_input(&format); }
};

}  // namespace

Result<VideoFacts> ReadVideoFacts(const std::filesystem::path& path) {
  QuietLibraries();
  AVFormatContext* format = nullptr;
  const std::string url = FfmpegPath(path);
  if (const int opened = avformat_open_input(&format, url.c_str(), nullptr, nullptr); opened < 0) {
    return Unexpected("Video nelze přečíst: " + AvError(opened) + ".");
  }
  const InputCloser closer{format};
  return FactsOf(format);
}

Result<VideoFacts> ReadVideoFactsInMemory(std::string_view bytes) {
  QuietLibraries();
  constexpr int kBuffer = 64 * 1024;
  MemoryInput input{bytes};
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBuffer));
  AVIOContext* io = buffer != nullptr
                        ? avio_alloc_context(buffer, kBuffer, 0, &input, &MemoryInput::Read,
                                             nullptr, &MemoryInput::Seek)
                        : nullptr;
  if (io == nullptr) {
    av_free(buffer);
    return Unexpected("Na čtení videa není dost paměti.");
  }
  // Declared before the input's closer, so it is destroyed after it: closing the input leaves a
  // caller's own pb alone. The buffer is freed through io because FFmpeg may have replaced the one
  // allocated above.
  struct IoCloser {
    AVIOContext*& io;
    ~IoCloser() {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  } ioCloser{io};
  AVFormatContext* format = avformat_alloc_context();
  if (format == nullptr) return Unexpected("Na čtení videa není dost paměti.");
  format->pb = io;
  // avformat_open_input frees the context itself when it fails.
  if (const int opened = avformat_open_input(&format, nullptr, nullptr, nullptr); opened < 0) {
    return Unexpected("Video nelze přečíst: " + AvError(opened) + ".");
  }
  const InputCloser closer{format};
  return FactsOf(format);
}

}  // namespace kresmar
