#include "bench_measure.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace vellomar::bench {

QString benchFolder() {
    return QDir::tempPath();
}

void makeSparseFile(const QString& path, std::int64_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
        std::fprintf(stderr, "could not make the %lld-byte file %s\n", static_cast<long long>(size), qPrintable(path));
        std::exit(2);
    }
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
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
        const int out = ::open(output.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) std::_Exit(126);
        ::execvp("curl", argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return {secondsSince(started), usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void printRow(const std::string& path, const Measure& ours, const Measure& curl) {
    const auto peak = [](long kib) { return QStringLiteral("%1 MiB").arg(kib / 1024.0, 0, 'f', 1).toStdString(); };
    // Ratio: the speed of ours as a share of curl's on the same requests.
    const double ratio = ours.seconds > 0 ? curl.seconds / ours.seconds : 0;
    std::printf("%-44s %9.2f %9.2f %6.2fx %11s %11s%s%s\n", path.c_str(), ours.seconds, curl.seconds, ratio,
                peak(ours.peakKiB).c_str(), peak(curl.peakKiB).c_str(), ours.ok ? "" : "  (ours FAILED)",
                curl.ok ? "" : "  (curl FAILED)");
    std::fflush(stdout);
}

std::string curlOption(const std::string& name, const std::string& value) {
    std::string quoted;
    for (const char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return name + " = \"" + quoted + "\"\n";
}

}  // namespace vellomar::bench
