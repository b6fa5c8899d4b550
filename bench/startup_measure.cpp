/*
 * Starts a program with fork and execvpe under this process's environment with the options'
 * entries on top, and times it from just before the fork until the announcement appears on its
 * standard output. The program's standard output is read through a pipe, and its standard error is
 * appended to a log file. On success the program idles for the set time before its VmRSS is read
 * from /proc, and the child is ended and reaped after every fork that succeeds. Everything the
 * child needs is made before the fork, so the child only redirects and executes.
 */
#include "startup_measure.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <thread>

namespace vellomar::bench {
namespace {

using Clock = std::chrono::steady_clock;

// It is searched for anywhere in the output gathered so far, so it need not start a line.
constexpr std::string_view announcement = "main window on screen";

// This process's environment with the options' entries set on top.
std::vector<std::string> environmentFor(const StartupOptions& options) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // An entry without '=' gives npos here, so its whole text is taken as the name.
        const std::string_view name = text.substr(0, text.find('='));
        // An inherited entry is dropped when any option starts with its name and '='. For example,
        // HOME=/x in the options drops the inherited HOME.
        const bool replaced =
            std::any_of(options.environment.begin(), options.environment.end(),
                        [&](const std::string& set) { return set.rfind(std::string(name) + '=', 0) == 0; });
        if (!replaced) entries.emplace_back(text);
    }
    // The overrides come after the kept entries, and duplicates among the options are all kept.
    entries.insert(entries.end(), options.environment.begin(), options.environment.end());
    return entries;
}

// The pointers point into the strings' own buffers, so the strings must not be resized or
// destroyed while the pointers are in use.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads the program's output until the announcement, its end or the deadline.
bool awaitAnnouncement(int output, Clock::time_point deadline) {
    std::string seen;
    char buffer[4096];
    // The whole gathered text is searched each time, so an announcement split across two reads is
    // still found.
    while (seen.find(announcement) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{output, POLLIN, 0};
        // On a poll timeout or an interruption, the loop goes round and the time left is worked
        // out again, so the deadline ends it.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got <= 0) return false;  // it ended without a frame
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

long residentKiB(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value is in kB. stol skips the spaces after the colon and stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    // Reached when no VmRSS line was found, for example when the status file could not be opened.
    return 0;
}

void end(pid_t process) {
    ::kill(process, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // WNOHANG returns 0 while the child still runs. Polling every 5 ms lets the kill escalate to
    // SIGKILL after five seconds, and each path reaps the child.
    while (::waitpid(process, nullptr, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(process, SIGKILL);
            ::waitpid(process, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

Measure measureStartup(const std::vector<std::string>& command, const StartupOptions& options) {
    // Everything the child needs is made before the fork: it only redirects and executes.
    std::vector<std::string> arguments = command;
    std::vector<std::string> environment = environmentFor(options);
    const std::vector<char*> argv = pointersTo(arguments);
    const std::vector<char*> envp = pointersTo(environment);
    // O_APPEND lets several runs share one log without overwriting each other.
    const int errors = ::open(options.errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int pipe[2];
    // When either one fails, nothing is started and a value-initialised Measure is returned.
    if (errors < 0 || ::pipe2(pipe, O_CLOEXEC) != 0) {
        if (errors >= 0) ::close(errors);
        return {};
    }
    // The clock starts before the fork, so the time to fork and exec counts.
    const auto started = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit code 126 means the redirection failed and 127 means the exec failed. The
        // close-on-exec descriptors vanish at the exec, leaving only the duplicated standard
        // output and standard error.
        if (::dup2(pipe[1], STDOUT_FILENO) < 0 || ::dup2(errors, STDERR_FILENO) < 0) std::_Exit(126);
        ::execvpe(argv[0], argv.data(), envp.data());
        std::_Exit(127);
    }
    ::close(pipe[1]);
    ::close(errors);
    Measure measure;
    // If fork failed, the measure stays default and only the read end is closed. The parent has
    // already closed its copy of the write end, so the read returns 0 when the child exits.
    if (child > 0) {
        measure.ok = awaitAnnouncement(pipe[0], started + options.timeout);
        // This is taken even on failure, when it spans up to the timeout or to the child's early
        // end.
        measure.seconds = secondsSince(started);
        if (measure.ok) {
            std::this_thread::sleep_for(options.idle);
            measure.peakKiB = residentKiB(child);
        }
        // Ended whether or not the announcement came.
        end(child);
    }
    ::close(pipe[0]);
    return measure;
}

}  // namespace vellomar::bench
