#include "backends/meta/graph_request.h"
#include "backends/meta/query_encoding.h"
#include "backends/meta/secret_redaction.h"
#include "core/errors/instagram_error.h"
#include "fakes/fake_server.h"

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;

namespace {

template <typename Error>
QString textOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return *error.errorDescription();
    }
    return QStringLiteral("no error");
}

}  // namespace

TEST(MetaQuery, EncodesEveryReservedCharacterOfNamesAndValues) {
    EXPECT_EQ(encodeQuery({{QStringLiteral("caption"), QStringLiteral("a+b & c=d #e/é")},
                           {QStringLiteral("x y"), QStringLiteral("1,2")}}),
              QByteArray("caption=a%2Bb%20%26%20c%3Dd%20%23e%2F%C3%A9&x%20y=1%2C2"));
    EXPECT_EQ(encodeQuery({}), QByteArray());
}

TEST(MetaRedaction, HidesCredentialValuesInQueriesAndJson) {
    const std::pair<const char*, const char*> cases[] = {
        {"GET https://h/v25.0/oauth/access_token?client_id=1&client_secret=s3cret&code=AQ+x",
         "GET https://h/v25.0/oauth/access_token?client_id=1&client_secret=\u2026&code=\u2026"},
        {"url?fb_exchange_token=abc#frag and access_token=xyz", "url?fb_exchange_token=\u2026#frag and access_token=\u2026"},
        {"{\"access_token\": \"EAAB\\\"x\", \"id\":\"1\"}", "{\"access_token\": \"\u2026\", \"id\":\"1\"}"},
        {"status_code=FINISHED&barcode=1", "status_code=FINISHED&barcode=1"},
        {"nothing secret here", "nothing secret here"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(redactSecrets(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
    }
}

class GraphRequestTest : public ::testing::Test {
protected:
    QJsonObject call(const QByteArray& method, const GraphParams& params, const QString& path = QStringLiteral("42")) {
        return graphRequest(sender, QString::fromLatin1(graph.base()) + QStringLiteral("/v25.0"), path, method, params);
    }
    QString failure(const QByteArray& method = "GET") {
        return textOf<InstagramError>([&] { call(method, {{QStringLiteral("fields"), QStringLiteral("id")}}); });
    }

    FakeServer graph;
    HttpClient http;
    RequestSender sender{http};
};

TEST_F(GraphRequestTest, SendsParametersInTheQueryOfAGetAndTheBodyOfAPost) {
    graph.reply("GET", "/v25.0/42", FakeReply::json(R"({"id":"42"})"));
    graph.reply("POST", "/v25.0/42", FakeReply::json(R"({"id":"43"})", 201));
    const GraphParams params{{QStringLiteral("fields"), QStringLiteral("id")},
                             {QStringLiteral("access_token"), QStringLiteral("a+b&c=d#é")}};

    EXPECT_EQ(call("GET", params).value(QStringLiteral("id")).toString(), QStringLiteral("42"));
    EXPECT_EQ(call("POST", params).value(QStringLiteral("id")).toString(), QStringLiteral("43"));

    const auto requests = graph.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/v25.0/42?access_token=a%2Bb%26c%3Dd%23%C3%A9&fields=id");
    EXPECT_EQ(requests[0].bodySize, 0u);
    EXPECT_EQ(requests[1].target, "/v25.0/42");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[1].body, "access_token=a%2Bb%26c%3Dd%23%C3%A9&fields=id");
}

TEST_F(GraphRequestTest, ReadsTheErrorObjectBeforeTheStatus) {
    const struct {
        FakeReply reply;
        const char* text;
    } cases[] = {
        {FakeReply::json(R"({"error":{"message":"Invalid OAuth access_token=abc"}})"),
         "Instagram API error: Invalid OAuth access_token=\u2026"},
        {FakeReply::json(R"({"error":{"code":190}})", 400), "Instagram API error: Unknown error"},
        {{500, "<html>oops</html>", "text/html", {}}, "Instagram API error: Invalid response from 42"},
        {FakeReply::json(R"([1,2])"), "Instagram API error: Invalid response from 42"},
        {FakeReply::json(R"({"ok":true})", 400), "Instagram API error: HTTP 400 from 42"},
        {FakeReply::json(R"({"error":"text only","id":"1"})"), "no error"},
    };
    for (const auto& [reply, text] : cases) {
        graph.reply("GET", "/v25.0/42", reply);
        EXPECT_EQ(failure(), QString::fromUtf8(text)) << text;
    }
}

TEST_F(GraphRequestTest, RefusesAddressesThatCouldLeakTheToken) {
    const QString base = QString::fromLatin1(graph.base()) + QStringLiteral("/v25.0");
    const GraphParams params{{QStringLiteral("access_token"), QStringLiteral("t")}};
    EXPECT_EQ(textOf<InstagramError>([&] { graphRequest(sender, base, QStringLiteral("../me?x=1"), "GET", params); }),
              QStringLiteral("Instagram API error: Invalid URL: ../me?x=1"));
    EXPECT_EQ(textOf<InstagramError>(
                  [&] { graphRequest(sender, QStringLiteral("http://graph.example/v25.0"), QStringLiteral("me"), "GET", params); }),
              QStringLiteral("Instagram API error: Invalid URL: me"));
    EXPECT_TRUE(graph.requests().empty());
}
