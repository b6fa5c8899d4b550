#pragma once

#include <QByteArray>

namespace vellomar {

// One picture as the user would see it: rows of RGBA8888 pixels, packed
// without padding (width * 4 bytes per row).
struct VideoFrame {
    int width = 0;
    int height = 0;
    QByteArray rgba;

    bool operator==(const VideoFrame&) const = default;
};

}  // namespace vellomar
