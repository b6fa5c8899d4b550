#pragma once

#include "platform/video_probe.h"

namespace vellomar {

// The probe over FFmpeg: libavformat for the duration, libavcodec and
// libswscale for the frame. Only local files are opened; a media file that
// names other resources (playlists and the like) cannot reach the network.
class FfmpegVideoProbe final : public VideoProbe {
public:
    FfmpegVideoProbe();

    std::optional<double> duration(const QString& path) const override;
    std::optional<VideoFrame> frame(const QString& path, double atSeconds, int maxWidth, int maxHeight) const override;
};

}  // namespace vellomar
