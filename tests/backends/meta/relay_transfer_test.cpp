/*
 * Tests `RelayTransfer`, which sends a local file to the relay in parts: it starts an upload, PUTs
 * each numbered part, completes the upload with the list of part etags, aborts after a failed
 * part, and later removes the stored file. The fixture's `transfer` runs `upload` on a
 * `BackendFrame` upload task and returns the result or error text, plus the frame's final progress
 * record. While a transfer runs, `frame` points at its frame, so fake relay handlers can read
 * progress or cancel partway through. Tests use either the world's real relay or a `FakeServer`
 * scripted by `answerFakeRelay`.
 */
#include "backends/frame/backend_frame.h"
#include "backends/frame/task_cancelled.h"
#include "backends/meta/relay_transfer.h"
#include "core/relay/relay_error.h"
#include "fakes/dropping_server.h"
#include "meta_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <future>

using namespace vellomar;
using namespace vellomar::testing;

namespace {

constexpr std::int64_t partSize = RelayTransfer::partSize;

// Byte i is `(i * 31) % 251`; for example, byte 9 is 279 % 251 = 28. Because 31 and 251 share no
// factor, the pattern repeats every 251 bytes, so a lost, repeated or shifted part changes the
// content.
QByteArray patterned(std::int64_t size) {
    QByteArray bytes(size, '\0');
    for (std::int64_t i = 0; i < size; ++i) {
        bytes[static_cast<qsizetype>(i)] = static_cast<char>((i * 31) % 251);
    }
    return bytes;
}

// Invalid JSON or a non-object body gives an empty object, so a comparison then fails instead of
// throwing.
QJsonObject jsonOf(const std::string& body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

}  // namespace

class RelayTransferTest : public ::testing::Test {
protected:
    // `error` is empty on success; it is `cancelled` when the task was cancelled.
    struct Outcome {
        std::optional<RelayUploader::Completed> completed;
        QString error;  // user text, or what() of any other failure
        BackendProgress record;
    };

    // One transfer on an upload task of its own frame; `frame` is set while it runs.
    Outcome transfer(const RelayTransferProfile& profile, const MetaEndpoints& endpoints, const QUrl& file,
                     RelayTransfer::Range range = {5, 50}) {
        // The default range `{5, 50}` is the span of overall progress that the relay transfer
        // reports into.
        const RelayTransfer relay(profile, endpoints, http);
        BackendFrame backend(BackendProfile::of(profile.platform), world.pauses.waits());
        frame = &backend;
        std::promise<Outcome> done;
        // `TaskCancelled` is rethrown after the promise is set, so the frame still records the
        // cancellation while the test receives its outcome.
        backend.startUpload([&](UploadRun& run) -> UploadOutcome {
            Outcome outcome;
            try {
                outcome.completed = relay.upload(run, file, range);
            } catch (const DescribedError& error) {
                outcome.error = *error.errorDescription();
            } catch (const std::exception& error) {
                outcome.error = QString::fromUtf8(error.what());
            } catch (const TaskCancelled&) {
                outcome.error = QStringLiteral("cancelled");
                done.set_value(outcome);
                throw;
            }
            done.set_value(outcome);
            return {};
        });
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        Outcome outcome = future.get();
        // The frame may not have left `uploading` when the promise fires, so the test waits for
        // that before reading the final record.
        EXPECT_TRUE(eventually([&] { return backend.pollProgress().status != QLatin1String("uploading"); }));
        outcome.record = backend.pollProgress();
        // `backend` is destroyed on return, so the pointer is cleared before handlers could use a
        // dead frame.
        frame = nullptr;
        return outcome;
    }

    MetaEndpoints fakeEndpoints() {
        MetaEndpoints endpoints = world.endpoints();
        endpoints.relayUrl = QString::fromLatin1(fakeRelay.base());
        return endpoints;
    }

    void answerFakeRelay() {
        // The slash in the key and the space in the upload id check that both are percent-encoded
        // in each part's query.
        fakeRelay.reply("POST", "/upload/init", FakeReply::json(R"({"key":"k/1","uploadId":"u 1"})"));
        fakeRelay.on("PUT", "/upload/part", [](const RecordedRequest& request) {
            // Each etag is `e` plus the part number, so the completion body shows which parts were
            // listed and in what order.
            return FakeReply::json(R"({"etag":"e)" + request.queryValue("part") + "\"}");
        });
        fakeRelay.reply("POST", "/upload/complete", FakeReply::json(R"({"url":"https://relay/file/k","key":"k/1"})"));
        fakeRelay.reply("POST", "/upload/abort", FakeReply::json(R"({"aborted":true})"));
    }

    MetaWorld world;
    FakeServer fakeRelay;
    HttpClient http;
    std::atomic<BackendFrame*> frame{nullptr};
};

TEST_F(RelayTransferTest, StoresTheFileOnTheRealRelayInFiveMebibyteParts) {
    // One byte past a full part gives exactly two parts: a full one and a one-byte one.
    const QByteArray bytes = patterned(partSize + 1);
    const Outcome outcome =
        transfer(RelayTransferProfile::facebook(), world.endpoints(), world.file(QStringLiteral("clip.mov"), bytes));
    ASSERT_TRUE(outcome.completed) << outcome.error.toStdString();
    HttpRequest fetch;
    fetch.url = outcome.completed->url.toUtf8();
    EXPECT_EQ(HttpClient().send(fetch).body, bytes);
    // Fetching the returned address checks that the relay reassembled the parts into the original
    // bytes.
    EXPECT_TRUE(leftoverCopies().isEmpty());

    // The key from completion is enough to remove the file; the relay's file list is empty
    // afterwards.
    RelayTransfer(RelayTransferProfile::facebook(), world.endpoints(), http).remove(outcome.completed->key);
    EXPECT_TRUE(world.relayFiles().isEmpty());
}

TEST_F(RelayTransferTest, SendsEachPartWithItsNumberAndListsThemAtCompletion) {
    answerFakeRelay();
    const Outcome outcome = transfer(RelayTransferProfile::facebook(), fakeEndpoints(),
                                     world.file(QStringLiteral("clip.mov"), patterned(partSize + 1)));
    ASSERT_TRUE(outcome.completed) << outcome.error.toStdString();
    EXPECT_EQ(*outcome.completed,
              (RelayUploader::Completed{QStringLiteral("https://relay/file/k"), QStringLiteral("k/1")}));

    EXPECT_EQ(jsonOf(fakeRelay.requests("POST", "/upload/init").at(0).body),
              (QJsonObject{{QStringLiteral("filename"), QStringLiteral("clip.mov")},
                           {QStringLiteral("contentType"), QStringLiteral("video/mp4")}}));
    const auto parts = fakeRelay.requests("PUT", "/upload/part");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].target, "/upload/part?key=k%2F1&uploadId=u%201&part=1");
    EXPECT_EQ(parts[0].bodySize, static_cast<std::size_t>(partSize));
    EXPECT_EQ(parts[1].bodySize, 1u);
    EXPECT_EQ(parts[1].header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(parts[1].header("Authorization"), std::string("Bearer ") + RunningRelay::token);
    EXPECT_EQ(jsonOf(fakeRelay.requests("POST", "/upload/complete").at(0).body).value(QStringLiteral("parts")),
              QJsonArray({QJsonObject{{QStringLiteral("part"), 1}, {QStringLiteral("etag"), QStringLiteral("e1")}},
                          QJsonObject{{QStringLiteral("part"), 2}, {QStringLiteral("etag"), QStringLiteral("e2")}}}));

    fakeRelay.clearRequests();
    const Outcome single = transfer(RelayTransferProfile::instagram(), fakeEndpoints(),
                                    world.file(QStringLiteral("cover.JPG"), patterned(partSize)));
    EXPECT_TRUE(single.completed);
    EXPECT_EQ(fakeRelay.requests("PUT", "/upload/part").size(), 1u);
    EXPECT_EQ(jsonOf(fakeRelay.requests("POST", "/upload/init").at(0).body).value(QStringLiteral("contentType")),
              QStringLiteral("image/jpeg"));
}

TEST_F(RelayTransferTest, MovesTheProgressOnlyWhenAPartIsAccepted) {
    answerFakeRelay();
    std::mutex mutex;
    std::vector<BackendProgress> seen;
    // Each reading is taken while the relay handles a request, so it shows the progress from
    // before that request was answered.
    const auto look = [&] {
        std::lock_guard lock(mutex);
        seen.push_back(frame.load()->pollProgress());
    };
    fakeRelay.on("PUT", "/upload/part", [&](const RecordedRequest& request) {
        look();
        return FakeReply::json(R"({"etag":"e)" + request.queryValue("part") + "\"}");
    });
    fakeRelay.on("POST", "/upload/complete", [&](const RecordedRequest&) {
        look();
        return FakeReply::json(R"({"url":"https://relay/file/k","key":"k"})");
    });
    transfer(RelayTransferProfile::facebook(), fakeEndpoints(),
             world.file(QStringLiteral("clip.mp4"), patterned(2 * partSize + 1)));

    std::vector<std::pair<int, QString>> reports;
    for (const auto& record : seen) {
        reports.emplace_back(record.percent, record.message);
    }
    // With range 5 to 50 and three parts, each accepted part adds 45 / 3 = 15: 5 + 15 = 20, then
    // 35, then 50. The first part's request still sees the initial 0.
    EXPECT_EQ(reports, (std::vector<std::pair<int, QString>>{{0, QStringLiteral("Starting upload\u2026")},
                                                             {20, QStringLiteral("Uploading to relay\u2026 33%")},
                                                             {35, QStringLiteral("Uploading to relay\u2026 66%")},
                                                             {50, QStringLiteral("Uploading to relay\u2026 100%")}}));
}

TEST_F(RelayTransferTest, RefusesEmptyAndOversizedFilesBeforeTheRelay) {
    answerFakeRelay();
    EXPECT_EQ(
        transfer(RelayTransferProfile::facebook(), fakeEndpoints(), world.file(QStringLiteral("e.mp4"), {})).error,
        QStringLiteral("Upload failed: Empty file"));
    EXPECT_EQ(transfer(RelayTransferProfile::instagram(), fakeEndpoints(),
                       world.sparseFile(QStringLiteral("big.mp4"), 1'073'741'825))
                  .error,
              QStringLiteral("Video must be under 1 GB for Instagram Reels"));
    EXPECT_EQ(transfer(RelayTransferProfile::facebook(), fakeEndpoints(),
                       world.sparseFile(QStringLiteral("huge.mp4"), 10'737'418'241))
                  .error,
              QStringLiteral("Video must be under 10 GB for Facebook Reels"));
    EXPECT_FALSE(transfer(RelayTransferProfile::facebook(), fakeEndpoints(),
                          QUrl::fromLocalFile(world.files.filePath(QStringLiteral("gone.mp4"))))
                     .error.isEmpty());
    // None of the refused files caused any request to the relay.
    EXPECT_TRUE(fakeRelay.requests().empty());
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

TEST_F(RelayTransferTest, NeedsAUsableRelayAddressAndToken) {
    const QUrl file = world.file(QStringLiteral("a.mp4"), "abc");
    MetaEndpoints endpoints = world.endpoints();
    endpoints.relayToken.clear();
    EXPECT_EQ(transfer(RelayTransferProfile::instagram(), endpoints, file).error,
              QStringLiteral("Video relay failed: The relay token is not set in the deployment settings (relay/token "
                             "in deployment.conf or VELLOMAR_RELAY_TOKEN)."));
    endpoints = world.endpoints();
    // An address under the reserved `.invalid` domain is reported as an invalid relay URL.
    endpoints.relayUrl = QStringLiteral("http://relay.example.invalid");
    EXPECT_EQ(transfer(RelayTransferProfile::facebook(), endpoints, file).error,
              QStringLiteral("Upload failed: Invalid relay URL"));
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

TEST_F(RelayTransferTest, AbortsAfterAFailedPartButNotAfterAFailedStart) {
    const struct {
        FakeReply secondPart;
        const char* error;
    } cases[] = {
        {FakeReply::json(R"({"tag":"x"})"), "Video relay failed: Relay upload failed. (200)"},
        {FakeReply::json("{}", 502), "Video relay failed: Relay server error during upload. (502)"},
        {FakeReply::json("not json"), "Video relay failed: Relay upload failed. (200)"},
    };
    const QUrl file = world.file(QStringLiteral("v.mp4"), patterned(partSize + 10));
    for (const auto& [secondPart, error] : cases) {
        answerFakeRelay();
        fakeRelay.clearRequests();
        fakeRelay.replySequence("PUT", "/upload/part", {FakeReply::json(R"({"etag":"e1"})"), secondPart});
        EXPECT_EQ(transfer(RelayTransferProfile::instagram(), fakeEndpoints(), file).error, QString::fromUtf8(error));
        const auto aborts = fakeRelay.requests("POST", "/upload/abort");
        // Each failed part leads to exactly one abort, which carries the key and upload id from
        // init, and completion is never requested.
        ASSERT_EQ(aborts.size(), 1u) << error;
        EXPECT_EQ(jsonOf(aborts[0].body), (QJsonObject{{QStringLiteral("key"), QStringLiteral("k/1")},
                                                       {QStringLiteral("uploadId"), QStringLiteral("u 1")}}));
        EXPECT_TRUE(fakeRelay.requests("POST", "/upload/complete").empty());
    }

    fakeRelay.clearRequests();
    // When init fails there is no upload id, so no abort is sent.
    fakeRelay.reply("POST", "/upload/init", FakeReply::json("{}", 500));
    EXPECT_EQ(transfer(RelayTransferProfile::facebook(), fakeEndpoints(), file).error,
              QStringLiteral("Relay server error during upload start. (500)"));
    EXPECT_TRUE(fakeRelay.requests("POST", "/upload/abort").empty());
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

TEST_F(RelayTransferTest, ACancelBetweenPartsAbortsAndRemovesTheCopy) {
    answerFakeRelay();
    fakeRelay.on("PUT", "/upload/part", [&](const RecordedRequest&) {
        // Cancelling from inside the first part's handler means the cancellation is seen between
        // parts, after one part of three has been sent.
        frame.load()->cancelUpload();
        return FakeReply::json(R"({"etag":"e1"})");
    });
    const Outcome outcome = transfer(RelayTransferProfile::facebook(), fakeEndpoints(),
                                     world.file(QStringLiteral("v.mp4"), patterned(3 * partSize)));
    EXPECT_EQ(outcome.error, QStringLiteral("cancelled"));
    EXPECT_EQ(outcome.record.status, QStringLiteral("cancelled"));
    EXPECT_EQ(fakeRelay.requests("PUT", "/upload/part").size(), 1u);
    EXPECT_EQ(fakeRelay.requests("POST", "/upload/abort").size(), 1u);
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

TEST_F(RelayTransferTest, DeletingFromAnUnreachableRelayStillReturns) {
    MetaEndpoints endpoints = world.endpoints();
    // No server is listening on this port, so the delete request cannot connect; reaching
    // `SUCCEED` shows that `remove` returned without throwing.
    endpoints.relayUrl = QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort());
    RelayTransfer(RelayTransferProfile::instagram(), endpoints, http).remove(QStringLiteral("k"));
    SUCCEED();
}
