#pragma once

#include "bench_measure.h"

#include <chrono>
#include <string>
#include <vector>

// The start-up row's measurement: from starting a program to its first frame
// on screen, which the program announces with a line holding
// "main window on screen" on its standard output, and its resident size once
// it has idled after that.
namespace vellomar::bench {

struct StartupOptions {
    // "NAME=value" entries set on top of this process's environment.
    std::vector<std::string> environment;
    // How long the program idles after its first frame before its resident size is read.
    std::chrono::milliseconds idle{5000};
    // How long the first frame may take.
    std::chrono::milliseconds timeout{60000};
    // Where the program's standard error goes.
    std::string errorLog = "/dev/null";
};

// seconds: from just before the start to the announcement; peakKiB: the
// resident size after the idle time; ok: the announcement came in time. The
// program is ended (SIGTERM, SIGKILL if it lingers) before this returns.
Measure measureStartup(const std::vector<std::string>& command, const StartupOptions& options);

}  // namespace vellomar::bench
