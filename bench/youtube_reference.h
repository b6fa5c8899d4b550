#pragma once

#include "bench_measure.h"
#include "bench_server.h"

#include <QString>

#include <cstdint>
#include <string>

// The YouTube upload's stand-in and its curl reference: a resumable session,
// then the whole video in one PUT.
namespace vellomar::bench::youtube_reference {

// The Google API stand-in; its final answer's id counts the bytes received.
ServedReply answer(const ServedRequest& request, const std::string& base);

// The id a finished upload of `size` bytes gets from answer().
QString receivedId(std::int64_t size);

// curl sending the same two requests over one connection; its files go to `folder`.
Measure curl(const std::string& base, const QString& video, std::int64_t size, const QString& folder);

}  // namespace vellomar::bench::youtube_reference
