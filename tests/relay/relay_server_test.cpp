/*
 * Tests the relay's HTTP server through a RunningRelay on a loopback port, and tests two of its
 * parts directly: the sign-in code table and the upload storage. The server tests cover refused
 * file paths and mismatched upload ids, and 400 answers carrying a JSON error. They also cover
 * sign-in, where a browser callback leaves a code or an error under a state and the app collects
 * it once by polling the same platform. Small helpers start an upload, build a part URL and plant
 * files that must survive.
 */
#include "relay/relay_storage.h"
#include "relay/sign_in_codes.h"
#include "relay_token_headers.h"
#include "running_relay.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vellomar;
using vellomar::testing::RunningRelay;
using vellomar::testing::withToken;

namespace {

// A JSON error means the exact Content-Type application/json plus a string "error" field. The
// result must hold a response, because it is dereferenced.
bool isJsonError(const httplib::Result& result) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
    return result->get_header_value("Content-Type") == "application/json" &&
           document.object().value(QStringLiteral("error")).isString();
}

struct Upload {
    std::string key;
    std::string uploadId;
};

// Starts an upload with the token and returns its key and uploadId. A missing field yields an
// empty string, as QJsonValue::toString does for an undefined value.
Upload begin(httplib::Client& client) {
    const auto result =
        client.Post("/upload/init", withToken, R"({"filename":"a.mp4","contentType":"video/mp4"})", "application/json");
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    return {answer.value(QStringLiteral("key")).toString().toStdString(),
            answer.value(QStringLiteral("uploadId")).toString().toStdString()};
}

// The part number is passed as text so that tests can send invalid numbers such as 1x.
std::string partPath(const Upload& upload, const std::string& part = "1") {
    return "/upload/part?key=" + upload.key + "&uploadId=" + upload.uploadId + "&part=" + part;
}

void plant(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
}

}  // namespace

// Files are planted outside storage, at its root and under files/, so that any path escaping
// storage or reaching a file this relay never issued would find real content. Each target must get
// 404 on GET and on an authorised DELETE, and all three files must still exist afterwards.
TEST(RelayServer, RefusesPathTricksAndKeysItDidNotIssue) {
    RunningRelay relay;
    plant(relay.outside() + QStringLiteral("/secret.mp4"));
    plant(relay.storage() + QStringLiteral("/secret.mp4"));
    plant(relay.storage() + QStringLiteral("/files/planted.mp4"));
    httplib::Client client("127.0.0.1", relay.server().port());

    // The targets are raw and percent-encoded dot segments, direct names for a planted file, a
    // name shaped like an issued one but never issued, an empty name and an encoded NUL.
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
        // The DELETE carries the token, so its 404 is a refusal of the path and not of the caller.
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
    // mixed pairs a real key with another upload's id, and invented pairs it with an id never
    // issued. Part, complete and abort must all answer 404.
    for (const Upload& wrong : {mixed, invented}) {
        EXPECT_EQ(client.Put(partPath(wrong), withToken, "bytes", "application/octet-stream")->status, 404);
        const std::string pair = R"({"key":")" + wrong.key + R"(","uploadId":")" + wrong.uploadId + "\"";
        EXPECT_EQ(
            client
                .Post("/upload/complete", withToken, pair + R"(,"parts":[{"part":1,"etag":"x"}]})", "application/json")
                ->status,
            404);
        EXPECT_EQ(client.Post("/upload/abort", withToken, pair + "}", "application/json")->status, 404);
    }
    // The second upload's own pair still accepts a part, so the refused attempts that used its id
    // did not end it.
    EXPECT_EQ(client.Put(partPath(second), withToken, "bytes", "application/octet-stream")->status, 200);
}

TEST(RelayServer, BadOrMissingParametersGetA400WithAJsonError) {
    RunningRelay relay;
    httplib::Client client("127.0.0.1", relay.server().port());
    const Upload upload = begin(client);
    const std::string pair = R"("key":")" + upload.key + R"(","uploadId":")" + upload.uploadId + "\"";
    // Part 1 is stored first so that the complete rows name a part that exists.
    ASSERT_EQ(client.Put(partPath(upload), withToken, "abc", "application/octet-stream")->status, 200);

    // Each row breaks one rule: init fields missing, malformed or of the wrong type; no part
    // number; part numbers 0, 10001 and 1x; an empty part body; complete with no parts, an empty
    // list, a wrong etag, a fractional number or parts in descending order; abort without
    // uploadId; an ig callback with a code but no state; a poll without a state.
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
        {"GET", "/ig/callback?code=c", ""},
        {"GET", "/fb/poll", ""},
    };
    for (const auto& row : rows) {
        const std::string method = row.method;
        const auto result = method == "GET"   ? client.Get(row.path, withToken)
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
    // Polls with the token unless other headers are given. Returning a pair lets status and body
    // be checked together.
    const auto poll = [&](const std::string& path, const httplib::Headers& headers = withToken) {
        const auto result = client.Get(path, headers);
        return std::make_pair(result->status,
                              QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object());
    };

    const auto callback = client.Get("/fb/callback?code=AQ-code%2B1&state=S-1");
    EXPECT_EQ(callback->status, 200);
    EXPECT_EQ(callback->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The page never echoes the code.
    EXPECT_EQ(callback->body.find("AQ-code"), std::string::npos);

    // Without the token the answer is 401 even though a code is waiting, and this refused poll
    // does not consume the code, since a later poll still receives it.
    EXPECT_EQ(poll("/fb/poll?state=S-1", {}).first, 401);
    EXPECT_EQ(poll("/ig/poll?state=S-1").second, (QJsonObject{{"pending", true}}));
    EXPECT_EQ(poll("/fb/poll?state=S-2").second, (QJsonObject{{"pending", true}}));
    // %2B in the callback arrives decoded as +. The following poll is pending again because a code
    // is handed out only once.
    EXPECT_EQ(poll("/fb/poll?state=S-1"), std::make_pair(200, QJsonObject{{"code", "AQ-code+1"}}));
    EXPECT_EQ(poll("/fb/poll?state=S-1"), std::make_pair(200, QJsonObject{{"pending", true}}));
}

TEST(RelayServer, ADeclinedConsentShowsAPageAndItsPollEndsTheWait) {
    RunningRelay relay;
    httplib::Client client("127.0.0.1", relay.server().port());
    const auto poll = [&](const std::string& state) {
        const auto result = client.Get("/ig/poll?state=" + state, withToken);
        return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    };

    // Polling first registers S-1 before the callback arrives.
    EXPECT_EQ(poll("S-1"), (QJsonObject{{"pending", true}}));
    const auto declined = client.Get(
        "/ig/callback?error=access_denied&error_code=200&error_reason=user_denied"
        "&error_description=Permissions%20%3Cscript%3Ealert(1)%3C%2Fscript%3E%20%26%20more"
        "&state=S-1");
    ASSERT_TRUE(declined);
    EXPECT_EQ(declined->status, 200);
    EXPECT_EQ(declined->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The provider's description is HTML-escaped into the page and the policy blocks scripts. The
    // absence of '{' shows that no JSON ends up on the page.
    EXPECT_EQ(declined->get_header_value("Content-Security-Policy"), "default-src 'none'");
    const std::string& page = declined->body;
    EXPECT_NE(page.find("Sign-in was cancelled. You can close this tab and try again in Vellomar."), std::string::npos);
    EXPECT_NE(page.find("Permissions &lt;script&gt;alert(1)&lt;/script&gt; &amp; more"), std::string::npos) << page;
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find('{'), std::string::npos);

    // The app's poll learns the refusal once; the platform's other poll and other states do not.
    EXPECT_EQ(poll("S-2"), (QJsonObject{{"pending", true}}));
    EXPECT_EQ(client.Get("/fb/poll?state=S-1", withToken)->body, R"({"pending":true})");
    EXPECT_EQ(poll("S-1"), (QJsonObject{{"error", "access_denied"}}));
    EXPECT_EQ(poll("S-1"), (QJsonObject{{"pending", true}}));

    // A refusal without a state, or with a provider text of any length, still gets a short page.
    const auto stateless = client.Get("/fb/callback?error=server_error&error_description=" + std::string(5000, 'x'));
    EXPECT_EQ(stateless->status, 200);
    // A page under 1000 bytes against a 5000-byte description means the provider text cannot be
    // shown in full.
    EXPECT_LT(stateless->body.size(), 1000u);
}

TEST(RelayServer, ACallbackWithoutCodeOrErrorIsAFailedSignIn) {
    RunningRelay relay;
    httplib::Client client("127.0.0.1", relay.server().port());
    const auto poll = [&](const std::string& state) {
        const auto result = client.Get("/fb/poll?state=" + state, withToken);
        return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    };
    // Each row lacks a usable code: an error given without the error field, an empty query, a
    // state alone, and an empty code.
    const struct {
        std::string query;
        std::string state;  // empty: nobody can be told
        std::string shown;  // the provider's text on the page, if any
    } rows[] = {
        {"error_code=1349048&error_message=Can%27t%20load%20%3Cb%3EURL%3C%2Fb%3E&state=S-1", "S-1",
         "Can&#39;t load &lt;b&gt;URL&lt;/b&gt;"},
        {"", "", ""},
        {"state=S-2", "S-2", ""},
        {"code=&state=S-3", "S-3", ""},
    };
    for (const auto& row : rows) {
        if (!row.state.empty()) {
            // Polling first registers the state so that the failure can be reported to it.
            EXPECT_EQ(poll(row.state), (QJsonObject{{"pending", true}}));
        }
        const auto page = client.Get("/fb/callback?" + row.query);
        ASSERT_TRUE(page) << row.query;
        EXPECT_EQ(page->status, 200) << row.query;
        EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8") << row.query;
        // no-store keeps browsers and proxies from caching the page.
        EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
        EXPECT_NE(page->body.find("Sign-in did not finish: no authorisation code came back."), std::string::npos);
        EXPECT_EQ(page->body.find('{'), std::string::npos) << page->body;
        // The provider's message appears escaped, with &#39; for the apostrophe, and its markup
        // never appears raw.
        EXPECT_EQ(page->body.find("<b>"), std::string::npos);
        if (!row.shown.empty()) {
            EXPECT_NE(page->body.find(row.shown), std::string::npos) << page->body;
        }
        if (!row.state.empty()) {
            // Told once, at the next poll; then the state is gone.
            EXPECT_EQ(poll(row.state), (QJsonObject{{"error", "no_code"}})) << row.query;
            EXPECT_EQ(poll(row.state), (QJsonObject{{"pending", true}})) << row.query;
        }
    }
}

TEST(SignInCodes, ForgetsCodesAfterTheirLifetimeAndAFloodCannotPushOutAPolledSignIn) {
    // The clock lambda reads now by reference, so advancing now moves the table's time without any
    // real waiting.
    auto now = SignInCodes::Clock::time_point();
    SignInCodes codes(std::chrono::seconds(600), 10, 2, [&] { return now; });
    const auto code = [](const char* text) { return std::optional(SignInAnswer::withCode(text)); };

    // The app polls for "real" before its callback comes; "early" comes before its first poll.
    EXPECT_EQ(codes.take("fb", "real"), std::nullopt);
    codes.keep("ig", "early", SignInAnswer::withCode("code-early"));
    codes.keep("fb", "real", SignInAnswer::withCode("code-real"));
    // Invented states: they only push out each other, and the oldest unclaimed code.
    for (int i = 0; i < 100; ++i) {
        codes.keep("fb", "flood-" + std::to_string(i), SignInAnswer::withCode("x"));
    }
    // After 100 floods, real still answers exactly once, early is gone, and flood-99, the newest,
    // survives.
    EXPECT_EQ(codes.take("fb", "real"), code("code-real"));
    EXPECT_EQ(codes.take("fb", "real"), std::nullopt);
    EXPECT_EQ(codes.take("ig", "early"), std::nullopt);
    EXPECT_EQ(codes.take("fb", "flood-99"), code("x"));

    codes.keep("fb", "a", SignInAnswer::withCode("code-a"));
    codes.keep("fb", "a", SignInAnswer::withCode("newer-a"));  // the same sign-in again replaces its code
    codes.keep("ig", "a", SignInAnswer::withCode("code-b"));
    // At 599 s the fb code is still kept. At 600 s, exactly the lifetime, the separate ig entry
    // under the same state is gone, so expiry includes the boundary.
    now += std::chrono::seconds(599);
    EXPECT_EQ(codes.take("fb", "a"), code("newer-a"));
    now += std::chrono::seconds(1);
    EXPECT_EQ(codes.take("ig", "a"), std::nullopt);

    // A poll's registration lapses after the lifetime too, and the code then goes to the small table.
    EXPECT_EQ(codes.take("fb", "slow"), std::nullopt);
    // The clock reads 600 s at the poll for slow and 1200 s at its keep, one full lifetime later.
    // Two more unclaimed codes after code-slow are then enough to push it out.
    now += std::chrono::seconds(600);
    codes.keep("fb", "slow", SignInAnswer::withCode("code-slow"));
    codes.keep("fb", "other-1", SignInAnswer::withCode("x"));
    codes.keep("fb", "other-2", SignInAnswer::withCode("x"));
    EXPECT_EQ(codes.take("fb", "slow"), std::nullopt);
}

TEST(RelayStorage, StartsWithoutTheOpenUploadsOfAnEarlierRun) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.filePath(QStringLiteral("storage")).toStdString();
    std::string key;
    {
        // The first storage lives only in this scope. It begins an upload and finishes one part of
        // it but never completes the upload.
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
    // A new storage on the same root must start with an empty parts folder and must not serve the
    // key of the unfinished upload.
    RelayStorage restarted(root, {});
    EXPECT_TRUE(QDir(QString::fromStdString((root / "parts").string())).isEmpty());
    EXPECT_EQ(restarted.storedFile(key), std::nullopt);
}
