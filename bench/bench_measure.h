#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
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

// The rounds of one table row: ours and its reference, measured one after the
// other, round after round, so that a busy moment of the machine falls on both.
class Rounds {
public:
    // One round: ours first, then the reference.
    void measure(const std::function<Measure()>& ours, const std::function<Measure()>& reference);
    bool empty() const { return ours_.empty(); }
    // Every round of both sides succeeded.
    bool ok() const;
    bool oursOk() const;
    bool referenceOk() const;
    // The median of each side's seconds over the rounds.
    double oursMedian() const;
    double referenceMedian() const;
    // The largest peak of either side over the rounds.
    long oursPeakKiB() const;
    long referencePeakKiB() const;
    const std::vector<Measure>& ours() const { return ours_; }
    const std::vector<Measure>& reference() const { return reference_; }

private:
    std::vector<Measure> ours_;
    std::vector<Measure> reference_;
};

// Takes `--rounds N` (default 3) out of the command line; the positional arguments stay.
int takeRounds(int& argc, char** argv);
// Takes `--name VALUE` out of the command line; `fallback` when it is not there.
std::string takeOption(int& argc, char** argv, const std::string& name, const std::string& fallback);

// The folder benches put their files in: the temporary folder, which
// scripts/run-benches points at a fresh folder of its own.
QString benchFolder();
// A sparse file of this size: its bytes read as zeros and take no disk space.
void makeSparseFile(const QString& path, std::int64_t size);
// A file of this size whose every byte is written, as a real video's are.
void makeDenseFile(const QString& path, std::int64_t size);
// What a curl reference sends as parts: a private copy of `video`, made as
// the runs make theirs, cut into files of `partBytes` (the last one shorter)
// in `folder`, every byte written, as the copy's are.
std::vector<QString> partsOfPrivateCopy(const QString& video, std::int64_t partBytes, const QString& folder);

// Lets the next peakKiB() count from the current footprint on.
void resetPeak();
// This process's peak resident size since the start or the last resetPeak().
long peakKiB();

// Runs curl with these arguments and measures it; its standard output goes to outputFile.
Measure runCurl(const std::vector<std::string>& arguments, const QString& outputFile);

// Seconds between two points, for the rows below.
double secondsSince(std::chrono::steady_clock::time_point start);

// One row of the table scripts/run-benches prints, in its columns: the median
// and the best of each side, the ratio of the medians and of the bests (the
// reference's time over ours: 1.00x is as fast as the reference), the lowest
// and highest ratio of a single round, and each side's largest peak.
void printRow(const std::string& path, const Rounds& rounds);
// A line under the rows, in the table's notes column.
void printNote(const std::string& text);

// A line of a curl config file with a quoted value.
std::string curlOption(const std::string& name, const std::string& value);

}  // namespace vellomar::bench
