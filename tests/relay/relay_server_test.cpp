#include "relay/relay_storage.h"
#include "relay/sign_in_codes.h"
#include "running_relay.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vellomar;
using vellomar::testing::RunningRelay;

namespace {

const httplib::Headers withToken{{"Authorization", std::string("Bearer ") + RunningRelay::token}};

bool isJsonError(const httplib::Result& result) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
    return result->get_header_value("Content-Type") == "application/json"
           && document.object().value(QStringLiteral("error")).isString();
}

struct Upload {
    std::string key;
    std::string uploadId;
};

Upload begin(httplib::Client& client) {
    const auto result = client.Post("/upload/init", withToken, R"({"filename":"a.mp4","contentType":"video/mp4"})",
                                    "application/json");
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    return {answer.value(QStringLiteral("key")).toString().toStdString(),
            answer.value(QStringLiteral("uploadId")).toString().toStdString()};
}

std::string partPath(const Upload& upload, const std::string& part = "1") {
    return "/upload/part?key=" + upload.key + "&uploadId=" + upload.uploadId + "&part=" + part;
}

void plant(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
}

}  // namespace

TEST(RelayServer, RefusesPathTricksAndKeysItDidNotIssue) {
    RunningRelay relay;
    plant(relay.outside() + QStringLiteral("/secret.mp4"));
    plant(relay.storage() + QStringLiteral("/secret.mp4"));
    plant(relay.storage() + QStringLiteral("/files/planted.mp4"));
    httplib::Client client("127.0.0.1", relay.server().port());

    const char* const targets[] = {
        "/file/..%2F..%2Fsecret.mp4",
        "/file/../../secret.mp4",
        "/file/..%2Fsecret.mp4",
        "/file/%2e%2e%2fsecret.mp4",
        "/file/planted.mp4",
        "/file/files%2Fplanted.mp4",
        "/file/0123456789abcdef0123456789abcdef.mp4",
        "/file/",
        "/file/%00",
    };
    for (const char* target : targets) {
        const auto fetched = client.Get(target);
        ASSERT_TRUE(fetched) << target;
        EXPECT_EQ(fetched->status, 404) << target;
        const auto deleted = client.Delete(target, withToken);
        EXPECT_EQ(deleted->status, 404) << target;
        EXPECT_TRUE(isJsonError(deleted)) << target;
    }
    EXPECT_TRUE(QFile::exists(relay.outside() + QStringLiteral("/secret.mp4")));
    EXPECT_TRUE(QFile::exists(relay.storage() + QStringLiteral("/secret.mp4")));
    EXPECT_TRUE(QFile::exists(relay.storage() + QStringLiteral("/files/planted.mp4")));

    // An upload id only works with the key it was issued with.
    const Upload first = begin(client);
    const Upload second = begin(client);
    const Upload mixed{first.key, second.uploadId};
    const Upload invented{first.key, "0123456789abcdef0123456789abcdef"};
    for (const Upload& wrong : {mixed, invented}) {
        EXPECT_EQ(client.Put(partPath(wrong), withToken, "bytes", "application/octet-stream")->status, 404);
        const std::string pair = R"({"key":")" + wrong.key + R"(","uploadId":")" + wrong.uploadId + "\"";
        EXPECT_EQ(client.Post("/upload/complete", withToken, pair + R"(,"parts":[{"part":1,"etag":"x"}]})",
                              "application/json")->status, 404);
        EXPECT_EQ(client.Post("/upload/abort", withToken, pair + "}", "application/json")->status, 404);
    }
    EXPECT_EQ(client.Put(partPath(second), withToken, "bytes", "application/octet-stream")->status, 200);
}

TEST(RelayServer, BadOrMissingParametersGetA400WithAJsonError) {
    RunningRelay relay;
    httplib::Client client("127.0.0.1", relay.server().port());
    const Upload upload = begin(client);
    const std::string pair = R"("key":")" + upload.key + R"(","uploadId":")" + upload.uploadId + "\"";
    ASSERT_EQ(client.Put(partPath(upload), withToken, "abc", "application/octet-stream")->status, 200);

    const struct {
        const char* method;
        std::string path;
        std::string body;
    } rows[] = {
        {"POST", "/upload/init", "{}"},
        {"POST", "/upload/init", "not json"},
        {"POST", "/upload/init", R"({"filename":1,"contentType":"video/mp4"})"},
        {"PUT", "/upload/part?key=" + upload.key + "&uploadId=" + upload.uploadId, "x"},
        {"PUT", partPath(upload, "0"), "x"},
        {"PUT", partPath(upload, "10001"), "x"},
        {"PUT", partPath(upload, "1x"), "x"},
        {"PUT", partPath(upload, "2"), ""},
        {"POST", "/upload/complete", "{" + pair + "}"},
        {"POST", "/upload/complete", "{" + pair + R"(,"parts":[]})"},
        {"POST", "/upload/complete", "{" + pair + R"(,"parts":[{"part":1,"etag":"wrong"}]})"},
        {"POST", "/upload/complete", "{" + pair + R"(,"parts":[{"part":1.5,"etag":"x"}]})"},
        {"POST", "/upload/complete", "{" + pair + R"(,"parts":[{"part":2,"etag":"x"},{"part":1,"etag":"x"}]})"},
        {"POST", "/upload/abort", R"({"key":")" + upload.key + "\"}"},
        {"GET", "/fb/callback?state=s", ""},
        {"GET", "/ig/callback?code=c", ""},
        {"GET", "/fb/poll", ""},
    };
    for (const auto& row : rows) {
        const std::string method = row.method;
        const auto result = method == "GET"  ? client.Get(row.path, withToken)
                            : method == "PUT" ? client.Put(row.path, withToken, row.body, "application/octet-stream")
                                              : client.Post(row.path, withToken, row.body, "application/json");
        ASSERT_TRUE(result) << row.path;
        EXPECT_EQ(result->status, 400) << row.method << ' ' << row.path << ' ' << row.body;
        EXPECT_TRUE(isJsonError(result)) << row.path;
    }
}

TEST(RelayServer, HandsASignInCodeOutOnceToThePollOfItsPlatform) {
    RunningRelay relay;
    httplib::Client client("127.0.0.1", relay.server().port());
    const auto poll = [&](const std::string& path, const httplib::Headers& headers = withToken) {
        const auto result = client.Get(path, headers);
        return std::make_pair(result->status, QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object());
    };

    const auto callback = client.Get("/fb/callback?code=AQ-code%2B1&state=S-1");
    EXPECT_EQ(callback->status, 200);
    EXPECT_EQ(callback->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(callback->body.find("AQ-code"), std::string::npos);

    EXPECT_EQ(poll("/fb/poll?state=S-1", {}).first, 401);
    EXPECT_EQ(poll("/ig/poll?state=S-1").second, (QJsonObject{{"pending", true}}));
    EXPECT_EQ(poll("/fb/poll?state=S-2").second, (QJsonObject{{"pending", true}}));
    EXPECT_EQ(poll("/fb/poll?state=S-1"), std::make_pair(200, QJsonObject{{"code", "AQ-code+1"}}));
    EXPECT_EQ(poll("/fb/poll?state=S-1"), std::make_pair(200, QJsonObject{{"pending", true}}));
}

TEST(SignInCodes, ForgetsCodesAfterTheirLifetimeAndAFloodCannotPushOutAPolledSignIn) {
    auto now = SignInCodes::Clock::time_point();
    SignInCodes codes(std::chrono::seconds(600), 10, 2, [&] { return now; });

    // The app polls for "real" before its callback comes; "early" comes before its first poll.
    EXPECT_EQ(codes.take("fb", "real"), std::nullopt);
    codes.keep("ig", "early", "code-early");
    codes.keep("fb", "real", "code-real");
    // Invented states: they only push out each other, and the oldest unclaimed code.
    for (int i = 0; i < 100; ++i) {
        codes.keep("fb", "flood-" + std::to_string(i), "x");
    }
    EXPECT_EQ(codes.take("fb", "real"), std::optional<std::string>("code-real"));
    EXPECT_EQ(codes.take("fb", "real"), std::nullopt);
    EXPECT_EQ(codes.take("ig", "early"), std::nullopt);
    EXPECT_EQ(codes.take("fb", "flood-99"), std::optional<std::string>("x"));

    codes.keep("fb", "a", "code-a");
    codes.keep("fb", "a", "newer-a");  // the same sign-in again replaces its code
    codes.keep("ig", "a", "code-b");
    now += std::chrono::seconds(599);
    EXPECT_EQ(codes.take("fb", "a"), std::optional<std::string>("newer-a"));
    now += std::chrono::seconds(1);
    EXPECT_EQ(codes.take("ig", "a"), std::nullopt);

    // A poll's registration lapses after the lifetime too, and the code then goes to the small table.
    EXPECT_EQ(codes.take("fb", "slow"), std::nullopt);
    now += std::chrono::seconds(600);
    codes.keep("fb", "slow", "code-slow");
    codes.keep("fb", "other-1", "x");
    codes.keep("fb", "other-2", "x");
    EXPECT_EQ(codes.take("fb", "slow"), std::nullopt);
}

TEST(RelayStorage, StartsWithoutTheOpenUploadsOfAnEarlierRun) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.filePath(QStringLiteral("storage")).toStdString();
    std::string key;
    {
        RelayStorage storage(root, {});
        RelayStorage::Started started;
        ASSERT_EQ(storage.begin("a.mp4", "video/mp4", started).status, RelayStorage::Status::ok);
        key = started.key;
        std::unique_ptr<RelayStorage::PartWriter> writer;
        ASSERT_EQ(storage.openPart(started.key, started.uploadId, 1, writer).status, RelayStorage::Status::ok);
        ASSERT_TRUE(writer->write("abc", 3));
        std::string etag;
        ASSERT_EQ(writer->finish(etag).status, RelayStorage::Status::ok);
    }
    RelayStorage restarted(root, {});
    EXPECT_TRUE(QDir(QString::fromStdString((root / "parts").string())).isEmpty());
    EXPECT_EQ(restarted.storedFile(key), std::nullopt);
}
