// Every FFmpeg function the video probe calls, defined here under its own name
// and forwarded to FFmpeg, whose libraries are opened at the first probe: the
// program does not link FFmpeg (nor the hundred codec, network and graphics
// libraries it pulls in), so a start that probes no video never loads it.

#include "platform/ffmpeg_on_demand.h"

#include "platform/lazy_library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace vellomar::ffmpeg_on_demand {
namespace {

// The versions the probe was built against.
#define VELLOMAR_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)
// Each library is a function-local static, built on first use. Its name carries the major version
// of the headers the probe was compiled against. For example, a LIBAVUTIL_VERSION_MAJOR of 58
// gives "libavutil.so.58", so only that major version is asked for.
LazyLibrary& avutil() {
    static LazyLibrary library(VELLOMAR_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR));
    return library;
}
LazyLibrary& avcodec() {
    static LazyLibrary library(VELLOMAR_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR));
    return library;
}
LazyLibrary& avformat() {
    static LazyLibrary library(VELLOMAR_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR));
    return library;
}
LazyLibrary& swscale() {
    static LazyLibrary library(VELLOMAR_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR));
    return library;
}
#undef VELLOMAR_SONAME

}  // namespace

// Opens the four libraries in the order avutil, avcodec, avformat, swscale. It stops at the first
// failure, because && short-circuits, and returns false. Nothing here unloads a library opened
// before the failure.
bool load() { return avutil().load() && avcodec().load() && avformat().load() && swscale().load(); }

}  // namespace vellomar::ffmpeg_on_demand

using vellomar::ffmpeg_on_demand::avcodec;
using vellomar::ffmpeg_on_demand::avformat;
using vellomar::ffmpeg_on_demand::avutil;
using vellomar::ffmpeg_on_demand::swscale;

extern "C" {

// --- libavutil ---

void av_log_set_level(int level) {
    // VELLOMAR_FORWARD_TO brings into scope the `real` callable that each wrapper invokes. Each
    // wrapper passes its arguments unchanged and returns the result unchanged, so FFmpeg's error
    // codes and null results reach the probe as given.
    VELLOMAR_FORWARD_TO(avutil(), av_log_set_level);
    real(level);
}

// The dictionary helpers resolve in avutil. The dictionary built through av_dict_set is released
// through av_dict_free below.
int av_dict_set(AVDictionary** dictionary, const char* key, const char* value, int flags) {
    VELLOMAR_FORWARD_TO(avutil(), av_dict_set);
    return real(dictionary, key, value, flags);
}

void av_dict_free(AVDictionary** dictionary) {
    VELLOMAR_FORWARD_TO(avutil(), av_dict_free);
    real(dictionary);
}

// Reads the nine-entry display matrix from stream side data and gives back a rotation angle in
// degrees, without adjustment.
double av_display_rotation_get(const int32_t matrix[9]) {
    VELLOMAR_FORWARD_TO(avutil(), av_display_rotation_get);
    return real(matrix);
}

// AVRational values travel by value, as in FFmpeg's own signature. Example: 90000 ticks in 1/90000
// rescale to 1000 in 1/1000.
int64_t av_rescale_q(int64_t value, AVRational from, AVRational to) {
    VELLOMAR_FORWARD_TO(avutil(), av_rescale_q);
    return real(value, from, to);
}

// Frames resolve in avutil, where FFmpeg defines them. The probe never gets them from avcodec.
AVFrame* av_frame_alloc(void) {
    VELLOMAR_FORWARD_TO(avutil(), av_frame_alloc);
    return real();
}

AVFrame* av_frame_clone(const AVFrame* frame) {
    VELLOMAR_FORWARD_TO(avutil(), av_frame_clone);
    return real(frame);
}

void av_frame_unref(AVFrame* frame) {
    VELLOMAR_FORWARD_TO(avutil(), av_frame_unref);
    real(frame);
}

void av_frame_free(AVFrame** frame) {
    VELLOMAR_FORWARD_TO(avutil(), av_frame_free);
    real(frame);
}

// --- libavcodec ---

AVPacket* av_packet_alloc(void) {
    // Packets, unlike frames, resolve in avcodec.
    VELLOMAR_FORWARD_TO(avcodec(), av_packet_alloc);
    return real();
}

void av_packet_unref(AVPacket* packet) {
    VELLOMAR_FORWARD_TO(avcodec(), av_packet_unref);
    real(packet);
}

void av_packet_free(AVPacket** packet) {
    VELLOMAR_FORWARD_TO(avcodec(), av_packet_free);
    real(packet);
}

// A decoder missing from the loaded avcodec comes back as null, which the caller has to test
// before allocating a context.
const AVCodec* avcodec_find_decoder(enum AVCodecID id) {
    VELLOMAR_FORWARD_TO(avcodec(), avcodec_find_decoder);
    return real(id);
}

AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) {
    VELLOMAR_FORWARD_TO(avcodec(), avcodec_alloc_context3);
    return real(codec);
}

void avcodec_free_context(AVCodecContext** context) {
    VELLOMAR_FORWARD_TO(avcodec(), avcodec_free_context);
    real(context);
}

int avcodec_parameters_to_context(AVCodecContext* context, const AVCodecParameters* parameters) {
    VELLOMAR_FORWARD_TO(avcodec(), avcodec_parameters_to_context);
    return real(context, parameters);
}

int avcodec_open2(AVCodecContext* context, const AVCodec* codec, AVDictionary** options) {
    VELLOMAR_FORWARD_TO(avcodec(), avcodec_open2);
    return real(context, codec, options);
}

int avcodec_send_packet(AVCodecContext* context, const AVPacket* packet) {
    VELLOMAR_FORWARD_TO(avcodec(), avcodec_send_packet);
    return real(context, packet);
}

int avcodec_receive_frame(AVCodecContext* context, AVFrame* frame) {
    VELLOMAR_FORWARD_TO(avcodec(), avcodec_receive_frame);
    return real(context, frame);
}

#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
// Defined only when built against libavcodec 60.29.100 or newer. Older builds define
// av_stream_get_side_data instead, so exactly one of the two side-data lookups exists in any
// build.
const AVPacketSideData* av_packet_side_data_get(const AVPacketSideData* sideData, int count,
                                                enum AVPacketSideDataType type) {
    VELLOMAR_FORWARD_TO(avcodec(), av_packet_side_data_get);
    return real(sideData, count, type);
}
#endif

// --- libavformat ---

int avformat_open_input(AVFormatContext** context, const char* url, const AVInputFormat* format,
                        AVDictionary** options) {
    // The open and close calls resolve in avformat, and the context pointer is passed through by
    // address, so FFmpeg's writes to *context reach the caller.
    VELLOMAR_FORWARD_TO(avformat(), avformat_open_input);
    return real(context, url, format, options);
}

int avformat_find_stream_info(AVFormatContext* context, AVDictionary** options) {
    VELLOMAR_FORWARD_TO(avformat(), avformat_find_stream_info);
    return real(context, options);
}

void avformat_close_input(AVFormatContext** context) {
    VELLOMAR_FORWARD_TO(avformat(), avformat_close_input);
    real(context);
}

int av_read_frame(AVFormatContext* context, AVPacket* packet) {
    VELLOMAR_FORWARD_TO(avformat(), av_read_frame);
    return real(context, packet);
}

// The timestamp is in the stream's time base, or in AV_TIME_BASE units when streamIndex is -1. It
// is forwarded unchanged.
int av_seek_frame(AVFormatContext* context, int streamIndex, int64_t timestamp, int flags) {
    VELLOMAR_FORWARD_TO(avformat(), av_seek_frame);
    return real(context, streamIndex, timestamp, flags);
}

#if LIBAVCODEC_VERSION_INT < AV_VERSION_INT(60, 29, 100)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The gate tests the avcodec version, but the function resolves in avformat. Its deprecation
// warning is silenced only around this definition.
uint8_t* av_stream_get_side_data(const AVStream* stream, enum AVPacketSideDataType type, size_t* size) {
    VELLOMAR_FORWARD_TO(avformat(), av_stream_get_side_data);
    return real(stream, type, size);
}
#pragma GCC diagnostic pop
#endif

// --- libswscale ---

struct SwsContext* sws_getContext(int sourceWidth, int sourceHeight, enum AVPixelFormat sourceFormat, int targetWidth,
                                  int targetHeight, enum AVPixelFormat targetFormat, int flags, SwsFilter* sourceFilter,
                                  SwsFilter* targetFilter, const double* parameters) {
    // All ten arguments pass through in order. A null result for an unsupported size or format
    // reaches the caller unchanged.
    VELLOMAR_FORWARD_TO(swscale(), sws_getContext);
    return real(sourceWidth, sourceHeight, sourceFormat, targetWidth, targetHeight, targetFormat, flags, sourceFilter,
                targetFilter, parameters);
}

int sws_scale(struct SwsContext* context, const uint8_t* const sourceSlice[], const int sourceStride[], int sliceY,
              int sliceHeight, uint8_t* const target[], const int targetStride[]) {
    VELLOMAR_FORWARD_TO(swscale(), sws_scale);
    return real(context, sourceSlice, sourceStride, sliceY, sliceHeight, target, targetStride);
}

// The context built by sws_getContext goes back to swscale here, the library that created it.
void sws_freeContext(struct SwsContext* context) {
    VELLOMAR_FORWARD_TO(swscale(), sws_freeContext);
    real(context);
}

}  // extern "C"
