/*
 * Tests the building and normalising of reel links, the picking of an object id from stored links,
 * and the fetching of a permalink from a fake Graph server with retries. The look-up takes a pause
 * function, so tests count waits instead of sleeping. Each row of the look-up table scripts
 * replies per path, then checks the sequence of paths requested, the number of pauses and the link
 * returned.
 */
#include "core/links/facebook_permalink.h"
#include "fakes/fake_server.h"

#include <gtest/gtest.h>

#include <map>

using namespace vellomar;
using namespace std::chrono_literals;
using vellomar::testing::FakeReply;
using vellomar::testing::FakeServer;

namespace {

using Text = std::optional<QString>;
const Text none = std::nullopt;

// Wraps a literal as a present optional text.
Text text(const char* value) { return QString::fromUtf8(value); }

// Renders a URL fully encoded for comparison, or none when the URL is absent.
Text shown(const std::optional<QUrl>& url) { return url ? Text(url->toString(QUrl::FullyEncoded)) : none; }

// Builds a Graph answer whose permalink_url is the given string.
FakeReply permalink(const char* link) { return FakeReply::json(std::string(R"({"permalink_url":")") + link + "\"}"); }

}  // namespace

TEST(FacebookPermalink, BuildsAndNormalisesReelLinks) {
    const FacebookPermalink links;
    // An empty id gives the bare site address, with no /reel/ segment.
    EXPECT_EQ(links.reelURL(QString()), QStringLiteral("https://www.facebook.com/"));
    EXPECT_EQ(links.reelURL(QStringLiteral("123")), QStringLiteral("https://www.facebook.com/reel/123"));

    const struct {
        const char* stored;
        Text url;
    } opened[] = {
        {"https://www.facebook.com/reel/123/", text("https://www.facebook.com/reel/123")},
        {"https://m.facebook.com/reel/123", text("https://www.facebook.com/reel/123")},
        {" https://web.facebook.com/reel/123?s=1 \n", text("https://www.facebook.com/reel/123?s=1")},
        {"https://www.facebook.com/page/videos/456/", none},
        {"plain text", none},
        {" \n ", none},
        {"https://www.facebook.com/reel///", none},
        {"https://www.facebook.com/reel/12 3", none},
    };
    for (const auto& row : opened) {
        EXPECT_EQ(shown(links.urlFromStored(QString::fromUtf8(row.stored))), row.url) << row.stored;
    }

    // sanitizeForStorage normalises reel links and drops empty and videos links, but keeps other
    // text untouched, even a reel link with no id.
    const struct {
        Text link;
        Text stored;
    } sanitised[] = {
        {none, none},
        {text(""), none},
        {text("https://www.facebook.com/reel/9/"), text("https://www.facebook.com/reel/9")},
        {text("https://www.facebook.com/page/videos/456"), none},
        {text(" something else "), text(" something else ")},
        {text("https://www.facebook.com/reel//"), text("https://www.facebook.com/reel//")},
    };
    for (const auto& row : sanitised) {
        EXPECT_EQ(links.sanitizeForStorage(row.link), row.stored) << row.link.value_or("<none>").toStdString();
    }

    // storedObjectId takes what follows videos/ or reel/, trimmed of spaces and a trailing slash;
    // a query stays attached, as 456?x=1 shows.
    const struct {
        const char* stored;
        Text id;
    } ids[] = {
        {"https://www.facebook.com/page/videos/456/", text("456")},
        {" https://www.facebook.com/reel/789/ ", text("789")},
        {"https://www.facebook.com/page/videos/456?x=1", text("456?x=1")},
        {"https://www.facebook.com/reel/", none},
        {"no markers here", none},
    };
    for (const auto& row : ids) {
        EXPECT_EQ(links.storedObjectId(QString::fromUtf8(row.stored)), row.id) << row.stored;
    }
}

// Each candidate id gets up to four tries, with a 2000 ms pause between tries of the same
// candidate, and the page-scoped candidate follows the plain one. Example: when both fail there
// are eight requests and six pauses, three per candidate; success on the first try means one
// request and no pause.
TEST(FacebookPermalink, LookUpTriesEachCandidateFourTimesWithPauses) {
    using Replies = std::map<std::string, std::vector<FakeReply>>;
    const std::string a = "/v25.0/111";
    // The page-scoped path joins the page id and the object id with an underscore.
    const std::string scoped = "/v25.0/222_111";
    // Each row gives scripted replies per path, then the expected requested paths, pause count and
    // resulting link.
    const struct {
        const char* name;
        QString objectId;
        Text pageId;
        Replies replies;
        std::vector<std::string> paths;
        int pauses;
        Text link;
    } rows[] = {
        {"both candidates fail",
         "111",
         text("222"),
         {{a, {FakeReply::error(400)}}, {scoped, {FakeReply::error(400)}}},
         {a, a, a, a, scoped, scoped, scoped, scoped},
         6,
         none},
        {"page-scoped id finds it",
         "111",
         text("222"),
         {{a, {FakeReply::error(400)}}, {scoped, {permalink("https://www.facebook.com/reel/999/")}}},
         {a, a, a, a, scoped},
         3,
         text("https://www.facebook.com/reel/999")},
        {"first candidate finds it",
         "111",
         text("222"),
         {{a, {permalink("https://www.facebook.com/reel/7")}}},
         {a},
         0,
         text("https://www.facebook.com/reel/7")},
        {"a scoped id is the only candidate",
         "222_111",
         text("222"),
         {{scoped, {FakeReply::error(500)}}},
         {scoped, scoped, scoped, scoped},
         3,
         none},
        {"a videos link is retried",
         "111",
         none,
         {{a, {permalink("https://www.facebook.com/p/videos/5/"), permalink("https://m.facebook.com/reel/5/")}}},
         {a, a},
         1,
         text("https://www.facebook.com/reel/5")},
        {"unusable answers are failed tries",
         "111",
         text(""),
         {{a,
           {permalink("/reel/123/"), FakeReply::malformedJson(), FakeReply::json(R"({"permalink_url":5})"),
            FakeReply::json(R"(["permalink_url"])")}}},
         {a, a, a, a},
         3,
         none},
        {"an id of another shape never reaches the path", "1/../me", text("222"), {}, {}, 6, none},
    };
    for (const auto& row : rows) {
        FakeServer graph;
        for (const auto& [path, replies] : row.replies) {
            // The replies for a path come in order; a single scripted reply answers all four tries
            // of that path.
            graph.replySequence("GET", path, replies);
        }
        DeploymentSettings settings;
        settings.graphApiHost = QString::fromLatin1(graph.base());
        int pauses = 0;
        // The pause hook stands in for real waiting: it checks that each pause is 2000 ms and
        // counts it, ignoring the stop token.
        const FacebookPermalink links(settings, [&](std::chrono::milliseconds duration, std::stop_token) {
            EXPECT_EQ(duration, 2000ms);
            ++pauses;
        });

        EXPECT_EQ(links.fetchPermalink(row.objectId, QStringLiteral("page-token"), row.pageId), row.link) << row.name;
        std::vector<std::string> paths;
        for (const auto& request : graph.requests()) {
            paths.push_back(request.path);
        }
        EXPECT_EQ(paths, row.paths) << row.name;
        EXPECT_EQ(pauses, row.pauses) << row.name;
    }
}

// A missing token or object id gives none, with no request and no pause. Otherwise the token
// travels percent-encoded in the query, never in an Authorization header.
TEST(FacebookPermalink, LookUpSendsTheFieldAndTheEncodedTokenOnly) {
    FakeServer graph;
    graph.reply("GET", "/v25.0/111", permalink("https://www.facebook.com/reel/1"));
    DeploymentSettings settings;
    settings.graphApiHost = QString::fromLatin1(graph.base());
    int pauses = 0;
    const FacebookPermalink links(settings, [&](std::chrono::milliseconds, std::stop_token) { ++pauses; });

    EXPECT_EQ(links.fetchPermalink(QStringLiteral("111"), QString(), text("222")), none);
    EXPECT_EQ(links.fetchPermalink(QString(), QStringLiteral("t"), text("222")), none);
    EXPECT_TRUE(graph.requests().empty());
    EXPECT_EQ(pauses, 0);

    const QString token = QStringLiteral("a+b&c=d/\u00e9");
    // The first answer on the plain candidate succeeds, so this single request is the one
    // inspected.
    ASSERT_EQ(links.fetchPermalink(QStringLiteral("111"), token, none), text("https://www.facebook.com/reel/1"));
    const auto request = graph.requests().at(0);
    // +, &, =, / and é are all percent-encoded, é as its two UTF-8 bytes.
    EXPECT_EQ(request.target, "/v25.0/111?fields=permalink_url&access_token=a%2Bb%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(request.queryValue("access_token"), token.toStdString());
    EXPECT_FALSE(request.hasHeader("Authorization"));
}
