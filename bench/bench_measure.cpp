/*
 * Measures and reports the bench rows: each round times our sender and then a curl reference, into
 * two parallel vectors in Rounds, and printRow reduces them to medians, bests, per-round ratios
 * and peaks in one table line. Helpers prepare inputs before the clock starts (sparse, dense or
 * part files) and take options out of argv. Peak memory comes from /proc for this process and from
 * wait4's rusage for a curl child. Errors in preparing files print to stderr and exit with status
 * 2.
 */
#include "bench_measure.h"

#include "platform/private_temp_copy.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace vellomar::bench {
namespace {

// Reads errno right after the failing call, so nothing may run in between that could change it.
[[noreturn]] void failFile(const char* what, const QString& path) {
    std::fprintf(stderr, "could not %s %s: %s\n", what, qPrintable(path), std::strerror(errno));
    std::exit(2);
}

// Takes the vector by value, so sorting leaves the caller's values alone. An empty vector gives 0.
// For {3, 1, 2, 4} the sort gives 1 2 3 4, middle is 2, and the result is (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<double> secondsOf(const std::vector<Measure>& measures) {
    std::vector<double> seconds;
    for (const Measure& measure : measures) seconds.push_back(measure.seconds);
    return seconds;
}

// Starts from 0, so an empty vector or only -1 peaks from a failed peakKiB() give 0, which
// printRow shows as "-".
long largestPeak(const std::vector<Measure>& measures) {
    long peak = 0;
    for (const Measure& measure : measures) peak = std::max(peak, measure.peakKiB);
    return peak;
}

// A zero or negative time for ours gives 0 instead of dividing by it. For a reference of 2.0 s and
// ours of 1.6 s the result is 1.25.
double ratio(double reference, double ours) { return ours > 0 ? reference / ours : 0; }

// This is true on an empty vector, which is why Rounds::ok also checks that the rounds are not
// empty.
bool allOk(const std::vector<Measure>& measures) {
    return std::all_of(measures.begin(), measures.end(), [](const Measure& measure) { return measure.ok; });
}

}  // namespace

// Both sides are pushed in the same call, so ours_ and reference_ always have the same length and
// index i is the same round in both. printRow relies on this.
void Rounds::measure(const std::function<Measure()>& ours, const std::function<Measure()>& reference) {
    ours_.push_back(ours());
    reference_.push_back(reference());
}

bool Rounds::ok() const { return !empty() && oursOk() && referenceOk(); }

bool Rounds::oursOk() const { return allOk(ours_); }

bool Rounds::referenceOk() const { return allOk(reference_); }

double Rounds::oursMedian() const { return median(secondsOf(ours_)); }

double Rounds::referenceMedian() const { return median(secondsOf(reference_)); }

long Rounds::oursPeakKiB() const { return largestPeak(ours_); }

long Rounds::referencePeakKiB() const { return largestPeak(reference_); }

// Copies every argument except "--name VALUE" back over argv in order. A later occurrence wins.
// "--name" as the last argument has no value, so it stays as a positional. For prog a --rounds 5 b
// the result is argc 3, argv prog a b, and the value "5".
std::string takeOption(int& argc, char** argv, const std::string& name, const std::string& fallback) {
    std::string value = fallback;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == "--" + name && i + 1 < argc) {
            value = argv[++i];
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Keeps argv null-terminated at its new length, as main's argv is.
    argv[argc] = nullptr;
    return value;
}

// A missing number, a non-number or a negative count all become at least 1 round.
int takeRounds(int& argc, char** argv) { return std::max(1, std::atoi(takeOption(argc, argv, "rounds", "3").c_str())); }

QString benchFolder() { return QDir::tempPath(); }

void makeSparseFile(const QString& path, std::int64_t size) {
    QFile file(path);
    // resize lengthens the empty file without writing any byte.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
        std::fprintf(stderr, "could not make the %lld-byte file %s\n", static_cast<long long>(size), qPrintable(path));
        std::exit(2);
    }
}

void makeDenseFile(const QString& path, std::int64_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) failFile("create", path);
    // Bytes that compress poorly, so that no layer between the sides can shrink them.
    std::mt19937_64 random(27);
    std::vector<std::uint64_t> block(mebibyte / sizeof(std::uint64_t));
    for (std::int64_t written = 0; written < size; written += mebibyte) {
        for (std::uint64_t& word : block) word = random();
        // Only the last block can be short. For 2.5 MiB the writes are 1, 1 and 0.5 MiB.
        const qint64 length = std::min<std::int64_t>(mebibyte, size - written);
        if (file.write(reinterpret_cast<const char*>(block.data()), length) != length) failFile("write", path);
    }
}

std::vector<QString> partsOfPrivateCopy(const QString& video, std::int64_t partBytes, const QString& folder) {
    // The copy object lives until the function returns, so its path stays open for reading while
    // the parts are cut.
    const PrivateTempCopy::ScopedRemoval copy(PrivateTempCopy::copy(video, QStringLiteral("bench-")));
    const int in = ::open(QFile::encodeName(copy.path).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) failFile("open", copy.path);
    const std::int64_t size = ::lseek(in, 0, SEEK_END);
    std::vector<QString> parts;
    // Parts are named part-1, part-2 and so on. A 10 MiB copy with 4 MiB parts gives 4, 4 and 2
    // MiB. An empty copy gives no parts.
    for (std::int64_t first = 0; first < size; first += partBytes) {
        const QString part = folder + QStringLiteral("/part-%1").arg(parts.size() + 1);
        const int out = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0) failFile("create", part);
        loff_t offset = first;
        for (std::int64_t left = std::min(partBytes, size - first); left > 0;) {
            // The kernel advances offset, and out uses its own file position. A call can move
            // fewer bytes than asked, hence the inner loop. A return of 0 before the part is full
            // is treated as a failure.
            const ssize_t moved = ::copy_file_range(in, &offset, out, nullptr, static_cast<std::size_t>(left), 0);
            if (moved <= 0) failFile("write", part);
            left -= moved;
        }
        ::close(out);
        parts.push_back(part);
    }
    ::close(in);
    return parts;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // VmHWM is reported in kB. stol skips the spaces after the label and stops at " kB". When
        // the line is absent the result is -1.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

Measure runCurl(const std::vector<std::string>& arguments, const QString& outputFile) {
    std::vector<char*> argv;
    static char name[] = "curl";
    argv.push_back(name);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const QByteArray output = QFile::encodeName(outputFile);
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // Runs in the child. O_CLOEXEC closes only the original descriptor at exec; the dup2 copy
        // on standard output stays open for curl.
        const int out = ::open(output.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The exit codes 126 and 127 make the parent's WEXITSTATUS non-zero, so the Measure is not
        // ok.
        if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) std::_Exit(126);
        ::execvp("curl", argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // On Linux, ru_maxrss is the child's peak resident size in KiB, the same unit as peakKiB().
    return {secondsSince(started), usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void printRow(const std::string& path, const Rounds& rounds) {
    // No peak (0): not measured for that row.
    const auto mebibytes = [](long kib) {
        return kib > 0 ? QStringLiteral("%1 MiB").arg(kib / 1024.0, 0, 'f', 1).toStdString() : std::string("-");
    };
    // Returning on empty rounds also keeps the min_element dereferences below off empty vectors.
    if (rounds.empty()) return;
    const std::vector<double> ours = secondsOf(rounds.ours());
    const std::vector<double> reference = secondsOf(rounds.reference());
    std::vector<double> roundRatios;
    // The ratio of each round pairs the two sides' times at the same index, which Rounds::measure
    // keeps aligned.
    for (std::size_t i = 0; i < ours.size(); ++i) roundRatios.push_back(ratio(reference[i], ours[i]));
    const auto [lowest, highest] = std::minmax_element(roundRatios.begin(), roundRatios.end());
    const double oursBest = *std::min_element(ours.begin(), ours.end());
    const double referenceBest = *std::min_element(reference.begin(), reference.end());
    std::printf("%-40s %7.3f %7.3f %8.3f %7.3f %6.2fx %5.2fx %5.2f-%-5.2f %10s %10s%s%s\n", path.c_str(),
                rounds.oursMedian(), oursBest, rounds.referenceMedian(), referenceBest,
                ratio(rounds.referenceMedian(), rounds.oursMedian()), ratio(referenceBest, oursBest), *lowest, *highest,
                mebibytes(rounds.oursPeakKiB()).c_str(), mebibytes(rounds.referencePeakKiB()).c_str(),
                rounds.oursOk() ? "" : "  (ours FAILED)", rounds.referenceOk() ? "" : "  (reference FAILED)");
    // Flushing makes each row appear at once even when the output goes to a pipe.
    std::fflush(stdout);
}

void printNote(const std::string& text) {
    // The empty first field pads the note to the path column's 40 characters, so notes line up
    // with the row's data.
    std::printf("%-40s %s\n", "", text.c_str());
    std::fflush(stdout);
}

// Backslash-escapes quotes and backslashes inside the value. For name "url" and value a"b the line
// is: url = "a\"b", then a newline.
std::string curlOption(const std::string& name, const std::string& value) {
    std::string quoted;
    for (const char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return name + " = \"" + quoted + "\"\n";
}

}  // namespace vellomar::bench
