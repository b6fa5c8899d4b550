#pragma once

namespace vellomar::ffmpeg_on_demand {

// The video probe calls FFmpeg through stubs that open its libraries at the
// first probe, not at start. Opens them if not yet; false when one cannot be opened.
bool load();

}  // namespace vellomar::ffmpeg_on_demand
