#pragma once

#include "bench_measure.h"
#include "bench_server.h"

#include <QString>

#include <cstdint>

// The LinkedIn upload's stand-in and its curl reference: initialise, 4 MiB
// parts, finalise, status, post, post check.
namespace vellomar::bench::linkedin_reference {

// The LinkedIn REST stand-in for a video of `fileSize` bytes; every step succeeds at once.
BenchServer::Handler answerFor(std::int64_t fileSize);

// Before the clock: the parts and curl's config for the run's requests, in `folder`.
QString prepare(const QString& video, std::int64_t fileSize, const std::string& base, const QString& folder);

// The private copy the run makes, made the same way, kept while curl sends the
// prepared requests over one connection and removed as the run removes its
// own: the parts hold the copy's bytes.
Measure curl(const QString& video, const QString& config);

}  // namespace vellomar::bench::linkedin_reference
