/*
 * Reads a video's length and one frame of it scaled to fit a box, through FFmpeg libraries that
 * are opened on first use. Both public methods first check ffmpegReady, then open the file with
 * openInput, which allows only the file protocol. duration reads the container's length, or the
 * video stream's length when the container has none. frame picks the first video stream that is
 * not cover art, decodes the frame at or after the requested time with decodeFrameAt, and hands it
 * to upright, which scales it to RGBA and turns it upright using the stream's display matrix.
 * Every FFmpeg object sits in a unique_ptr with a matching freer, so each early return releases
 * whatever was already made.
 */
#include "platform/ffmpeg_video_probe.h"

#include "platform/ffmpeg_on_demand.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace vellomar {
namespace {

// Bounds on the work one frame may take, so a broken file cannot keep a worker busy.
constexpr int maxPacketsRead = 5000;
// After this many decoded frames, the latest one is taken even if it is still short of the target.
constexpr int maxFramesDecoded = 600;
// At AV_TIME_BASE (1e6 ticks per second), this cap becomes 1e15 ticks, which fits easily in
// int64_t.
constexpr double maxFrameTimeSeconds = 1e9;

// The FFmpeg free functions take a pointer to the pointer and null it, so each freer passes the
// address of its own by-value copy.
struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Decoder = std::unique_ptr<AVCodecContext, CodecFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;

// Returns null for an empty path, a file that cannot be opened, or a file whose streams cannot be
// probed.
Input openInput(const QString& path) {
    if (path.isEmpty()) {
        return nullptr;
    }
    AVDictionary* options = nullptr;
    // Only local files: a crafted playlist must not open network addresses.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const QByteArray name = path.toUtf8();
    const int opened = avformat_open_input(&raw, name.constData(), nullptr, &options);
    // The options are freed after the open whether or not it succeeded, because the call can leave
    // unused entries in the dictionary.
    av_dict_free(&options);
    if (opened < 0) {
        return nullptr;
    }
    // The context is wrapped before stream probing, so a probing failure still closes the input.
    Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return nullptr;
    }
    return input;
}

// The first real video stream (cover art attached to audio does not count).
int videoStreamIndex(const AVFormatContext& input) {
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream* stream = input.streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Counter-clockwise quarter turns that make the stored picture upright: 0 to 3.
int quarterTurns(const AVStream& stream) {
    // A display matrix is 3×3 int32 values; side data shorter than nine values is ignored and the
    // frame is left unturned.
    const int32_t* matrix = nullptr;
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
    const AVPacketSideData* sideData = av_packet_side_data_get(
        stream.codecpar->coded_side_data, stream.codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    if (sideData && sideData->size >= 9 * sizeof(int32_t)) {
        matrix = reinterpret_cast<const int32_t*>(sideData->data);
    }
#else
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (data && size >= 9 * sizeof(int32_t)) {
        matrix = reinterpret_cast<const int32_t*>(data);
    }
#endif
    if (!matrix) {
        return 0;
    }
    const double degrees = av_display_rotation_get(matrix);
    if (!std::isfinite(degrees)) {
        return 0;
    }
    // The remainder is folded into 0 to 3. For example, -90° gives lround(-1) = -1, and ((-1 % 4)
    // + 4) % 4 = 3; 180° gives 2; 45° rounds half away from zero to 1.
    const long turns = std::lround(degrees / 90.0);
    return static_cast<int>(((turns % 4) + 4) % 4);
}

// Opens a fresh decoder and seeks to the keyframe at or before the target. It then decodes forward
// until a frame's timestamp reaches the target. If the packet cap or the end of the file comes
// first, it keeps the last decoded frame; it returns null when nothing decodes.
Frame decodeFrameAt(AVFormatContext& input, int streamIndex, double atSeconds) {
    AVStream* stream = input.streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        return nullptr;
    }
    Decoder decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return nullptr;
    }

    // Zero, negative and non-finite times leave the target unset, so there is no seek and the
    // first decoded frame is accepted.
    int64_t target = AV_NOPTS_VALUE;
    if (atSeconds > 0 && std::isfinite(atSeconds)) {
        // Bounded before the integer conversion; times count from the stream's own start.
        const double bounded = std::min(atSeconds, maxFrameTimeSeconds);
        // For example, 2.5 s becomes 2,500,000 in AV_TIME_BASE units, which is 225,000 in a
        // 1/90000 stream time base.
        target = av_rescale_q(static_cast<int64_t>(bounded * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
        if (stream->start_time != AV_NOPTS_VALUE) {
            target += stream->start_time;
        }
        // If the seek fails, one seek back to zero is tried, and its result is not checked.
        if (av_seek_frame(&input, streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0) {
            av_seek_frame(&input, streamIndex, 0, AVSEEK_FLAG_BACKWARD);
        }
    }

    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    // Holds a clone of the latest decoded frame, so the working frame can be unreferenced and
    // reused for the next receive.
    Frame best;
    if (!packet || !frame) {
        return nullptr;
    }
    int framesDecoded = 0;
    // True once the frame at or after the target is in `best`.
    const auto receive = [&]() {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            ++framesDecoded;
            best.reset(av_frame_clone(frame.get()));
            av_frame_unref(frame.get());
            const int64_t shown = best ? best->best_effort_timestamp : AV_NOPTS_VALUE;
            // A frame without a timestamp counts as having reached the target.
            if (target == AV_NOPTS_VALUE || shown == AV_NOPTS_VALUE || shown >= target ||
                framesDecoded >= maxFramesDecoded) {
                return true;
            }
        }
        return false;
    };

    // Packets of other streams also count toward the cap. Each packet is unreferenced whether or
    // not it was sent, so the same packet can be reused for the next read.
    for (int packets = 0; packets < maxPacketsRead && av_read_frame(&input, packet.get()) >= 0; ++packets) {
        const bool ours = packet->stream_index == streamIndex;
        const bool sent = ours && avcodec_send_packet(decoder.get(), packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (sent && receive()) {
            return best;
        }
    }
    // End of file: drain what the decoder still holds; the last frame will do.
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    return best;
}

// Rotates packed RGBA rows counter-clockwise by the given quarter turns.
VideoFrame rotated(const VideoFrame& source, int turns) {
    if (turns == 0) {
        return source;
    }
    const int w = source.width;
    const int h = source.height;
    VideoFrame result;
    // For example, 640×360 with one turn becomes 360 wide and 640 high.
    result.width = turns == 2 ? w : h;
    result.height = turns == 2 ? h : w;
    result.rgba.resize(source.rgba.size());
    const auto* from = reinterpret_cast<const uint32_t*>(source.rgba.constData());
    auto* to = reinterpret_cast<uint32_t*>(result.rgba.data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int toX = 0;
            int toY = 0;
            // With one turn and w = 4, the source's top-left pixel (0,0) goes to column 0, row 3,
            // which is the result's bottom-left.
            if (turns == 1) {
                toX = y;
                toY = w - 1 - x;
            } else if (turns == 2) {
                toX = w - 1 - x;
                toY = h - 1 - y;
            } else {
                toX = h - 1 - y;
                toY = x;
            }
            // Each pixel is moved as a single uint32_t, so its four RGBA bytes keep their order.
            to[toY * result.width + toX] = from[y * w + x];
        }
    }
    return result;
}

// Returns none for an empty frame, an unknown format, a non-positive box, or a scaler that cannot
// be made or does not fill every row.
std::optional<VideoFrame> upright(const AVFrame& decoded, const AVStream& stream, int maxWidth, int maxHeight) {
    if (decoded.width <= 0 || decoded.height <= 0 || decoded.format < 0 || maxWidth <= 0 || maxHeight <= 0) {
        return std::nullopt;
    }
    const int turns = quarterTurns(stream);
    double shownWidth = decoded.width;
    const double shownHeight = decoded.height;
    // The frame's own sample aspect ratio wins; the stream's ratio is used only when the frame's
    // numerator is not positive.
    const AVRational aspect =
        decoded.sample_aspect_ratio.num > 0 ? decoded.sample_aspect_ratio : stream.codecpar->sample_aspect_ratio;
    if (aspect.num > 0 && aspect.den > 0) {
        // For example, 720×576 with a 16:15 aspect is shown 768 wide.
        shownWidth *= av_q2d(aspect);
    }
    const bool sideways = turns % 2 == 1;
    const double uprightWidth = sideways ? shownHeight : shownWidth;
    const double uprightHeight = sideways ? shownWidth : shownHeight;
    // The scale is capped at 1, so frames are only shrunk. For example, 1920×1080 in a 640×640 box
    // gives min(1, 0.333, 0.593) = 0.333, which yields 640×360.
    const double scale = std::min({1.0, maxWidth / uprightWidth, maxHeight / uprightHeight});
    const int outWidth = std::max(1, static_cast<int>(std::lround(uprightWidth * scale)));
    const int outHeight = std::max(1, static_cast<int>(std::lround(uprightHeight * scale)));
    // Scale in the stored orientation, then turn.
    const int scaledWidth = sideways ? outHeight : outWidth;
    const int scaledHeight = sideways ? outWidth : outHeight;

    Scaler scaler(sws_getContext(decoded.width, decoded.height, static_cast<AVPixelFormat>(decoded.format), scaledWidth,
                                 scaledHeight, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) {
        return std::nullopt;
    }
    VideoFrame scaled;
    scaled.width = scaledWidth;
    scaled.height = scaledHeight;
    // The width is widened to qsizetype before multiplying, so the byte count is not computed in
    // int.
    scaled.rgba.resize(static_cast<qsizetype>(scaledWidth) * scaledHeight * 4);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(scaled.rgba.data()), nullptr, nullptr, nullptr};
    int strides[4] = {scaledWidth * 4, 0, 0, 0};
    // sws_scale returns the number of output rows it wrote; anything short of the full height is
    // rejected.
    if (sws_scale(scaler.get(), decoded.data, decoded.linesize, 0, decoded.height, planes, strides) != scaledHeight) {
        return std::nullopt;
    }
    return rotated(scaled, turns);
}

// FFmpeg's libraries, opened at the first probe; without them no file can be read.
bool ffmpegReady() {
    // The static initializer runs once, even across threads. The warning therefore prints at most
    // once, and a failed load is not tried again.
    static const bool ready = [] {
        if (!ffmpeg_on_demand::load()) {
            std::fputs("vellomar: without FFmpeg's libraries videos show no preview and their length is not checked\n",
                       stderr);
            return false;
        }
        // FFmpeg reports every unreadable file on stderr; the intake treats those quietly.
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    return ready;
}

}  // namespace

FfmpegVideoProbe::FfmpegVideoProbe() = default;

// Prefers the container's length, which is kept in AV_TIME_BASE units. Otherwise it uses the video
// stream's length in that stream's time base; for example, 90,000 ticks at 1/90000 make 1 s. Gives
// none when neither length is known or non-negative.
std::optional<double> FfmpegVideoProbe::duration(const QString& path) const {
    if (!ffmpegReady()) {
        return std::nullopt;
    }
    const Input input = openInput(path);
    if (!input) {
        return std::nullopt;
    }
    if (input->duration != AV_NOPTS_VALUE && input->duration >= 0) {
        return static_cast<double>(input->duration) / AV_TIME_BASE;
    }
    const int index = videoStreamIndex(*input);
    if (index >= 0) {
        const AVStream* stream = input->streams[index];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
            return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        }
    }
    return std::nullopt;
}

std::optional<VideoFrame> FfmpegVideoProbe::frame(const QString& path, double atSeconds, int maxWidth,
                                                  int maxHeight) const {
    if (!ffmpegReady()) {
        return std::nullopt;
    }
    const Input input = openInput(path);
    if (!input) {
        return std::nullopt;
    }
    const int index = videoStreamIndex(*input);
    if (index < 0) {
        return std::nullopt;
    }
    const Frame decoded = decodeFrameAt(*input, index, atSeconds);
    if (!decoded) {
        return std::nullopt;
    }
    // The decoded frame is freed when `decoded` leaves scope; by then upright has already copied
    // its pixels into the result.
    return upright(*decoded, *input->streams[index], maxWidth, maxHeight);
}

}  // namespace vellomar
