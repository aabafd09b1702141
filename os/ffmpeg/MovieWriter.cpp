// The movie writer over libavformat (the AVI container), libavcodec (the
// encoder named by the caller) and libswscale (B, G, R, x rows bottom first to
// the encoder's own pixel format, top row first).
#include "os/MovieWriter.h"

#include "os/Backends.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace os {
namespace {

// Open builds the chain of container, encoder, frame, scaler and file; WriteFrame sends one
// picture through it; Close flushes and frees it. A non-null m_format means that a movie is open.
// Release sets the pointers back to null, so the same object can be opened again.
class CFFmpegMovieWriter final : public IMovieWriter {
 public:
  ~CFFmpegMovieWriter() override { Close(); }

  EOpenResult Open(const char* path, const char* codecName, int32_t width, int32_t height,
                   int32_t fps) override {
    // A movie still open is finished first, even if the arguments are then refused.
    Close();
    // Failures are reported by the caller; the library's own notes would only
    // clutter standard error.
    av_log_set_level(AV_LOG_ERROR);
    if (!path || !codecName || width <= 0 || height <= 0 || fps <= 0) return Failed_;
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) return UnknownCodec_;
    if (!Setup(path, codec, width, height, fps)) {
      // Setup may have stopped at any step; this frees what exists so far and writes no trailer.
      Release(false);
      return Failed_;
    }
    return Opened_;
  }

  bool WriteFrame(const uint8_t* pixels) override {
    if (!m_format || !pixels) return false;
    // The encoder may still hold the buffers of the previous picture. This gives the frame its own
    // before the scaler writes into them.
    if (av_frame_make_writable(m_frame) < 0) return false;
    // The last row first with a negative stride turns the picture upright.
    const int stride = m_width * 4;
    // At 640 by 480 the stride is 2560, so the last row starts 479 * 2560 = 1226240 bytes in, and
    // each step of -2560 goes to the row before it. The rows have to be packed without padding.
    const uint8_t* source[1] = {pixels + static_cast<ptrdiff_t>(stride) * (m_height - 1)};
    const int sourceStride[1] = {-stride};
    sws_scale(m_scaler, source, sourceStride, 0, m_height, m_frame->data, m_frame->linesize);
    // Counted in units of 1/fps: at 25 frames a second, number 50 stands at two seconds. The
    // number is used up even if sending fails.
    m_frame->pts = m_nextPts++;
    if (avcodec_send_frame(m_encoder, m_frame) < 0) return false;
    // Emptying the encoder after each frame keeps it ready to take the next.
    return Drain();
  }

  void Close() override { Release(true); }

  bool IsOpen() const override { return m_format != nullptr; }

 private:
  bool Setup(const char* path, const AVCodec* codec, int32_t width, int32_t height, int32_t fps) {
    if (avformat_alloc_output_context2(&m_format, nullptr, "avi", path) < 0 || !m_format) return false;
    m_stream = avformat_new_stream(m_format, nullptr);
    m_encoder = avcodec_alloc_context3(codec);
    if (!m_stream || !m_encoder) return false;

    // Used when the encoder lists no formats. Otherwise the listed format closest to the source is
    // taken, with no alpha to preserve.
    AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
    if (codec->pix_fmts)
      pixelFormat = avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR0, 0, nullptr);
    m_encoder->codec_id = codec->id;
    m_encoder->width = width;
    m_encoder->height = height;
    m_encoder->pix_fmt = pixelFormat;
    m_encoder->time_base = AVRational{1, fps};
    m_encoder->framerate = AVRational{fps, 1};
    m_encoder->gop_size = 1;  // every frame a key frame, as the file's samples are
    // Full-range JPEG-style pictures are what a screen holds.
    m_encoder->color_range = AVCOL_RANGE_JPEG;
    // Such a container keeps the codec's headers once in its own header. The flag has to be set
    // before the encoder is opened.
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER) m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_encoder, codec, nullptr) < 0) return false;
    // Copied after opening, because opening fills in values that the container's header needs.
    if (avcodec_parameters_from_context(m_stream->codecpar, m_encoder) < 0) return false;
    // Only a proposal: writing the header may change the stream's time base, which is why Drain
    // converts the time stamps.
    m_stream->time_base = m_encoder->time_base;
    m_stream->avg_frame_rate = m_encoder->framerate;

    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet) return false;
    m_frame->format = pixelFormat;
    m_frame->width = width;
    m_frame->height = height;
    if (av_frame_get_buffer(m_frame, 0) < 0) return false;
    // Both sizes are equal, so this changes the pixel format without resizing.
    m_scaler = sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, pixelFormat, SWS_POINT, nullptr,
                              nullptr, nullptr);
    if (!m_scaler) return false;

    // Opening empties an existing file, so it comes after the encoder, frame and scaler are ready:
    // settings they refuse leave the old file alone.
    if (avio_open(&m_format->pb, path, AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(m_format, nullptr) < 0) {
      // This also sets pb to null, so Release does not close it a second time.
      avio_closep(&m_format->pb);
      return false;
    }
    // A trailer may only follow a header, so Release checks this flag.
    m_headerWritten = true;
    m_width = width;
    m_height = height;
    m_nextPts = 0;
    return true;
  }

  // Hands every finished packet to the file.
  bool Drain() {
    for (;;) {
      const int result = avcodec_receive_packet(m_encoder, m_packet);
      // Both are normal ends: the encoder wants more input, or a flush has handed out its last
      // packet.
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
      if (result < 0) return false;
      av_packet_rescale_ts(m_packet, m_encoder->time_base, m_stream->time_base);
      m_packet->stream_index = m_stream->index;
      const int written = av_interleaved_write_frame(m_format, m_packet);
      av_packet_unref(m_packet);
      if (written < 0) return false;
    }
  }

  // finish: flush the encoder and write the trailer first (an open file).
  void Release(bool finish) {
    if (finish && m_format && m_headerWritten) {
      // A null frame starts the flush, after which the encoder takes no more pictures. The packets
      // it held back must reach the file before the trailer.
      if (avcodec_send_frame(m_encoder, nullptr) >= 0) Drain();
      av_write_trailer(m_format);
    }
    // Freeing the container does not close its file, so that is done here, after the trailer.
    if (m_format && m_format->pb) avio_closep(&m_format->pb);
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_encoder);
    avformat_free_context(m_format);
    m_format = nullptr;
    // The stream belonged to the container and went with it.
    m_stream = nullptr;
    m_headerWritten = false;
  }

  AVFormatContext* m_format = nullptr;
  AVStream* m_stream = nullptr;
  AVCodecContext* m_encoder = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
  SwsContext* m_scaler = nullptr;
  bool m_headerWritten = false;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int64_t m_nextPts = 0;
};

std::unique_ptr<IMovieWriter> MakeFFmpeg() {
  return std::make_unique<CFFmpegMovieWriter>();
}

}  // namespace

extern const SMovieWriterBootstrap kFFmpegMovieWriterBootstrap;
const SMovieWriterBootstrap kFFmpegMovieWriterBootstrap{"ffmpeg", "AVI files through FFmpeg", MakeFFmpeg};

}  // namespace os
