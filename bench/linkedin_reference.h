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

// The private copy the run makes, made the same way, then curl sending the
// run's requests over one connection; its files go to `folder`. The time
// includes the copy, whose own time goes to `copySeconds`.
Measure curl(const QString& video, std::int64_t fileSize, const std::string& base, const QString& folder,
             double& copySeconds);

}  // namespace vellomar::bench::linkedin_reference
