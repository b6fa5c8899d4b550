/*
 * Unit tests for the pieces the Meta backends share: query encoding, the Facebook thumbnail
 * extension, RelayTransfer's size limits, part count, progress and content types, and
 * graphRequest's request shape, error reading and address checks. graphRequest runs against a
 * FakeServer through a RequestSender, and error texts are read with textOf.
 */
#include "backends/meta/facebook_reels.h"
#include "backends/meta/graph_request.h"
#include "backends/meta/relay_transfer.h"
#include "core/errors/facebook_error.h"
#include "core/errors/instagram_error.h"
#include "core/query_encoding.h"
#include "meta_fixture.h"

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;

TEST(MetaQuery, EncodesEveryReservedCharacterOfNamesAndValues) {
    // Spaces become %20 rather than +, and each reserved character in both names and values is
    // encoded, with é as its UTF-8 bytes.
    EXPECT_EQ(encodeQuery({{QStringLiteral("caption"), QStringLiteral("a+b & c=d #e/é")},
                           {QStringLiteral("x y"), QStringLiteral("1,2")}}),
              QByteArray("caption=a%2Bb%20%26%20c%3Dd%20%23e%2F%C3%A9&x%20y=1%2C2"));
    // An empty list encodes to empty bytes.
    EXPECT_EQ(encodeQuery({}), QByteArray());
}

TEST(FacebookThumbnail, KeepsOnlyShortAlphanumericExtensions) {
    // An extension is kept with its case when it is short and made of ASCII letters or digits. A
    // missing or long extension, or one with a quote, a newline or a non-ASCII letter, gives jpg.
    const std::pair<const char*, const char*> cases[] = {
        {"cover.PNG", "PNG"}, {"a.jpeg", "jpeg"}, {"b.heic", "heic"}, {"none", "jpg"},
        {"c.toolong", "jpg"}, {"d.p\"g", "jpg"},  {"e.j\npg", "jpg"}, {"f.pñg", "jpg"},
    };
    for (const auto& [name, extension] : cases) {
        EXPECT_EQ(FacebookReels::thumbnailExtension(QString::fromUtf8(name)), QString::fromUtf8(extension)) << name;
    }
}

TEST(RelayTransferRules, SizesPartsAndProgress) {
    MetaEndpoints endpoints;
    HttpClient http;
    const RelayTransfer facebook(RelayTransferProfile::facebook(), endpoints, http);
    const RelayTransfer instagram(RelayTransferProfile::instagram(), endpoints, http);

    // Facebook's limit is 10 GiB, 10'737'418'240 bytes, inclusive; one byte more fails, and zero
    // gives the empty-file error.
    EXPECT_NO_THROW(facebook.checkSize(10'737'418'240));
    EXPECT_EQ(textOf<FacebookError>([&] { facebook.checkSize(10'737'418'241); }),
              QStringLiteral("Video must be under 10 GB for Facebook Reels"));
    EXPECT_EQ(textOf<FacebookError>([&] { facebook.checkSize(0); }), QStringLiteral("Upload failed: Empty file"));
    // Instagram's limit is 1 GiB, inclusive, with its own error wording.
    EXPECT_NO_THROW(instagram.checkSize(1'073'741'824));
    EXPECT_EQ(textOf<InstagramError>([&] { instagram.checkSize(1'073'741'825); }),
              QStringLiteral("Video must be under 1 GB for Instagram Reels"));
    EXPECT_EQ(textOf<InstagramError>([&] { instagram.checkSize(0); }),
              QStringLiteral("Video relay failed: Empty file"));

    // Parts are 5 MiB, 5'242'880 bytes, and the count rounds up: exactly one part size is one
    // part, and one byte more is two.
    EXPECT_EQ(RelayTransfer::partCount(1), 1);
    EXPECT_EQ(RelayTransfer::partCount(5'242'880), 1);
    EXPECT_EQ(RelayTransfer::partCount(5'242'881), 2);

    // Progress maps the parts done onto the range. With {5, 50}, the 45-point span gives 5 + 45 ×
    // 1/3 = 20 after one of three parts and 35 after two. The shown percent truncates, so 2/3
    // reads 66%.
    const RelayTransfer::Range range{5, 50};
    EXPECT_EQ(RelayTransfer::progressAfter(1, 3, range),
              (RelayTransfer::Report{20, QStringLiteral("Uploading to relay\u2026 33%")}));
    EXPECT_EQ(RelayTransfer::progressAfter(2, 3, range),
              (RelayTransfer::Report{35, QStringLiteral("Uploading to relay\u2026 66%")}));
    EXPECT_EQ(RelayTransfer::progressAfter(3, 3, range),
              (RelayTransfer::Report{50, QStringLiteral("Uploading to relay\u2026 100%")}));
    // With {31, 40}, 9 × 1/7 ≈ 1.29 truncates to 1, giving 32.
    EXPECT_EQ(RelayTransfer::progressAfter(1, 7, {31, 40}).percent, 32);

    const std::pair<const char*, const char*> types[] = {
        {"cover.JPG", "image/jpeg"}, {"c.jpeg", "image/jpeg"},  {"c.png", "image/png"},
        {"c.HEIC", "image/heic"},    {"clip.mov", "video/mp4"}, {"noextension", "video/mp4"},
    };
    // Instagram picks an image type for jpg, jpeg, png or heic in either case and uses video/mp4
    // for the rest; Facebook gives video/mp4 for each of these names.
    for (const auto& [name, type] : types) {
        EXPECT_EQ(instagram.contentTypeFor(QString::fromUtf8(name)), QString::fromUtf8(type)) << name;
        EXPECT_EQ(facebook.contentTypeFor(QString::fromUtf8(name)), QStringLiteral("video/mp4")) << name;
    }
}

class GraphRequestTest : public ::testing::Test {
protected:
    // Calls graphRequest on the fake server's base plus /v25.0, with the path defaulting to 42.
    QJsonObject call(const QByteArray& method, const GraphParams& params, const QString& path = QStringLiteral("42")) {
        return graphRequest(sender, QString::fromLatin1(graph.base()) + QStringLiteral("/v25.0"), path, method, params);
    }
    QString failure(const QByteArray& method = "GET") {
        // Returns the InstagramError text of a GET asking for fields=id, or "no error" when the
        // call succeeds.
        return textOf<InstagramError>([&] { call(method, {{QStringLiteral("fields"), QStringLiteral("id")}}); });
    }

    FakeServer graph;
    HttpClient http;
    RequestSender sender{http};
};

TEST_F(GraphRequestTest, SendsParametersInTheQueryOfAGetAndTheBodyOfAPost) {
    graph.reply("GET", "/v25.0/42", FakeReply::json(R"({"id":"42"})"));
    // A POST answered with 201 still counts as success.
    graph.reply("POST", "/v25.0/42", FakeReply::json(R"({"id":"43"})", 201));
    const GraphParams params{{QStringLiteral("fields"), QStringLiteral("id")},
                             {QStringLiteral("access_token"), QStringLiteral("a+b&c=d#é")}};

    EXPECT_EQ(call("GET", params).value(QStringLiteral("id")).toString(), QStringLiteral("42"));
    EXPECT_EQ(call("POST", params).value(QStringLiteral("id")).toString(), QStringLiteral("43"));

    const auto requests = graph.requests();
    ASSERT_EQ(requests.size(), 2u);
    // A GET puts the parameters, fully percent-encoded, in the query, with access_token first even
    // though it is listed second, and sends no body.
    EXPECT_EQ(requests[0].target, "/v25.0/42?access_token=a%2Bb%26c%3Dd%23%C3%A9&fields=id");
    EXPECT_EQ(requests[0].bodySize, 0u);
    // A POST keeps the target bare and sends the same encoding as a form body.
    EXPECT_EQ(requests[1].target, "/v25.0/42");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[1].body, "access_token=a%2Bb%26c%3Dd%23%C3%A9&fields=id");
}

TEST_F(GraphRequestTest, ReadsTheErrorObjectBeforeTheStatus) {
    // An error object wins over the status: with a message it is quoted, and without one it reads
    // Unknown error even on 400. A body that is not a JSON object is an invalid response, an
    // object without error on 400 reports the status, and a string error on a 200 is no error at
    // all.
    const struct {
        FakeReply reply;
        const char* text;
    } cases[] = {
        {FakeReply::json(R"({"error":{"message":"Invalid OAuth access token"}})"),
         "Instagram API error: Invalid OAuth access token"},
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
    // A path that climbs with ../ and carries its own query is refused, and the message quotes the
    // path.
    EXPECT_EQ(textOf<InstagramError>([&] { graphRequest(sender, base, QStringLiteral("../me?x=1"), "GET", params); }),
              QStringLiteral("Instagram API error: Invalid URL: ../me?x=1"));
    // This base at graph.example is refused too, and the message names only the path.
    EXPECT_EQ(textOf<InstagramError>([&] {
                  graphRequest(sender, QStringLiteral("http://graph.example/v25.0"), QStringLiteral("me"), "GET",
                               params);
              }),
              QStringLiteral("Instagram API error: Invalid URL: me"));
    // Neither refused call sent a request.
    EXPECT_TRUE(graph.requests().empty());
}
