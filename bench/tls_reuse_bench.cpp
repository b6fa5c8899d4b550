// A LinkedIn-like series of requests (a JSON call, then many 2 MiB parts, then
// a status read) over TLS to a server that holds every new connection for a
// fixed delay, as a network round trip would: only a client that keeps its
// connection pays the delay once. Ours (HttpClient) next to curl sending the
// same requests over one connection.
//
//   tls_reuse_bench [parts, default 150] [delay in ms, default 20] [--rounds N, default 3]
//
// Prints one row of the bench table; exits 1 when a sender fails or ours peaks at 64 MiB or more.

#include "bench_measure.h"
#include "bench_server.h"
#include "platform/http/http_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace vellomar;
using namespace vellomar::bench;

namespace {

constexpr std::int64_t partBytes = 2 * mebibyte;

ServedReply answer(const ServedRequest& request, const std::string&) {
    return {200, {}, "{\"received\":" + std::to_string(request.bodyBytes) + "}"};
}

// A throwaway key and self-signed certificate for 127.0.0.1.
void makeCertificate(const QString& certificate, const QString& key) {
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray certificatePath = QFile::encodeName(certificate);
        const QByteArray keyPath = QFile::encodeName(key);
        // Its progress dots are noise in the table.
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(quiet, STDERR_FILENO);
        ::execlp("openssl", "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyPath.constData(), "-out",
                 certificatePath.constData(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "openssl could not make the bench certificate\n");
        std::exit(2);
    }
}

Measure ours(const HttpClient& client, const std::string& base, int parts, const QString& part) {
    resetPeak();
    const auto started = std::chrono::steady_clock::now();
    bool ok = true;
    const auto send = [&](const QByteArray& method, const std::string& path, HttpBody body) {
        HttpRequest request;
        request.method = method;
        request.url = QByteArray::fromStdString(base + path);
        request.header("Content-Type", body.segments().size() == 1 && body.size() == partBytes
                                           ? "application/octet-stream"
                                           : "application/json");
        request.body = std::move(body);
        const std::int64_t size = request.body.size();
        try {
            const HttpResponse response = client.send(request);
            ok = ok && response.status == 200 && response.body.contains("\"received\":" + QByteArray::number(size));
        } catch (const NetworkError& error) {
            std::fprintf(stderr, "ours: %s\n", qPrintable(error.description()));
            ok = false;
        }
    };
    send("POST", "/rest/videos?action=initializeUpload", HttpBody(QByteArray(R"({"initializeUploadRequest":{}})")));
    for (int i = 0; i < parts; ++i) {
        send("PUT", "/upload/part/" + std::to_string(i), HttpBody::fromFile(FileRange{part, 0, partBytes}));
    }
    send("GET", "/rest/videos/B1", HttpBody());
    return {secondsSince(started), peakKiB(), ok};
}

Measure curl(const std::string& base, int parts, const QString& part, const QString& certificate,
             const QTemporaryDir& work) {
    const QString config = work.filePath(QStringLiteral("curl.conf"));
    {
        // Options after a "next" start afresh, so each request names the certificate.
        const std::string trust = curlOption("cacert", certificate.toStdString());
        std::ofstream file(config.toStdString());
        file << "silent\nshow-error\n"
             << trust << curlOption("url", base + "/rest/videos?action=initializeUpload")
             << curlOption("header", "Content-Type: application/json") << curlOption("header", "Expect:")
             << curlOption("data-binary", R"({"initializeUploadRequest":{}})") << "next\n";
        for (int i = 0; i < parts; ++i) {
            file << trust << curlOption("url", base + "/upload/part/" + std::to_string(i))
                 << curlOption("upload-file", part.toStdString())
                 << curlOption("header", "Content-Type: application/octet-stream") << curlOption("header", "Expect:")
                 << "next\n";
        }
        file << trust << curlOption("url", base + "/rest/videos/B1");
    }
    const QString answers = work.filePath(QStringLiteral("answers"));
    Measure measure = runCurl({"-K", config.toStdString()}, answers);
    QFile answer(answers);
    measure.ok = measure.ok && answer.open(QIODevice::ReadOnly) &&
                 answer.readAll().count("\"received\":" + QByteArray::number(partBytes)) == parts;
    return measure;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = takeRounds(argc, argv);
    const int parts = argc > 1 ? std::atoi(argv[1]) : 150;
    const std::chrono::milliseconds delay(argc > 2 ? std::atoi(argv[2]) : 20);

    QTemporaryDir work(benchFolder() + QStringLiteral("/tls-bench-XXXXXX"));
    const QString certificate = work.filePath(QStringLiteral("certificate.pem"));
    const QString key = work.filePath(QStringLiteral("key.pem"));
    makeCertificate(certificate, key);
    const QString part = work.filePath(QStringLiteral("part.bin"));
    makeDenseFile(part, partBytes);
    // Forks: before any thread exists.
    const BenchServer server(&answer, {certificate.toStdString(), key.toStdString(), delay});

    QCoreApplication application(argc, argv);
    HttpClient::globalInit();
    const HttpClient client(QFile::encodeName(certificate));

    Rounds row;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts cold, as curl's own process does.
        client.closeIdleConnections();
        row.measure([&] { return ours(client, server.base(), parts, part); },
                    [&] { return curl(server.base(), parts, part, certificate, work); });
    }
    printRow("TLS, " + std::to_string(parts) + " x 2 MiB, +" + std::to_string(delay.count()) + " ms per connection",
             row);
    return row.ok() && row.oursPeakKiB() < peakLimitKiB ? 0 : 1;
}
