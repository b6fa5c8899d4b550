#pragma once

#include "platform/video_frame.h"

#include <QString>

#include <optional>

namespace vellomar {

// Reads what the video intake shows of a file: its duration and one frame.
// Both calls block on the disk: call them off the main thread. Safe from any thread.
class VideoProbe {
public:
    virtual ~VideoProbe() = default;

    // Seconds; none when the file cannot be read as media.
    virtual std::optional<double> duration(const QString& path) const = 0;
    // The frame shown at `atSeconds`, turned upright and scaled down (never up)
    // to fit `maxWidth` by `maxHeight`; none when no frame can be made.
    virtual std::optional<VideoFrame> frame(const QString& path, double atSeconds, int maxWidth,
                                            int maxHeight) const = 0;
};

}  // namespace vellomar
