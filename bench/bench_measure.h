#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vellomar::bench {

constexpr std::int64_t mebibyte = 1024 * 1024;
// Every sender must stay under this peak resident size.
constexpr long peakLimitKiB = 64 * 1024;

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// The folder benches put their files in: the temporary folder, which
// scripts/run-benches points at a fresh folder of its own.
QString benchFolder();
// A sparse file of this size: its bytes read as zeros and take no disk space.
void makeSparseFile(const QString& path, std::int64_t size);

// Lets the next peakKiB() count from the current footprint on.
void resetPeak();
// This process's peak resident size since the start or the last resetPeak().
long peakKiB();

// Runs curl with these arguments and measures it; its standard output goes to outputFile.
Measure runCurl(const std::vector<std::string>& arguments, const QString& outputFile);

// Seconds between two points, for the rows below.
double secondsSince(std::chrono::steady_clock::time_point start);

// One row of the table scripts/run-benches prints, in its columns.
void printRow(const std::string& path, const Measure& ours, const Measure& curl);

// A line of a curl config file with a quoted value.
std::string curlOption(const std::string& name, const std::string& value);

}  // namespace vellomar::bench
