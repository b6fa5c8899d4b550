/*
 * Tests the Meta sign-in flow for Facebook and Instagram: the dialog address, polling the relay
 * for the authorisation code, exchanging that code for tokens, and full sign-ins that end with
 * tokens in the keychain. The helpers stand in for the browser calling the relay's callback and
 * for a direct read of what the relay still holds for a state. The fixture runs
 * `MetaSignIn::waitForCode` on a `BackendFrame` sign-in task against a scripted `FakeServer` relay
 * and reports the code or error text together with the number of poll requests. Backend tests hold
 * `world.pauses` while they start the sign-in and deliver the callback, and release it afterwards.
 */
#include "backends/frame/backend_frame.h"
#include "backends/meta/meta_sign_in.h"
#include "backends/native_facebook_backend.h"
#include "backends/native_instagram_backend.h"
#include "core/errors/facebook_error.h"
#include "core/errors/instagram_error.h"
#include "meta_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <future>

using namespace vellomar;
using namespace vellomar::testing;
using namespace std::chrono_literals;

namespace {

// Returns an empty string when the address has no `state` item.
QString stateOf(const QUrl& url) { return QUrlQuery(url).queryItemValue(QStringLiteral("state")); }

// What the browser does once the user has agreed: Meta sends it to the relay.
void completeInBrowser(const RunningRelay& relay, const char* platform, const QString& state, const QString& code) {
    // Builds `<relay>/<platform>/callback?code=…&state=…` with both values percent-encoded, so
    // codes holding `+`, `/` or `&` reach the relay intact.
    HttpRequest request;
    request.url = relay.url("/") + platform + "/callback?code=" + QUrl::toPercentEncoding(code) +
                  "&state=" + QUrl::toPercentEncoding(state);
    ASSERT_EQ(HttpClient().send(request).status, 200);
}

// What the relay still holds for a state (taking it).
QJsonObject pollRelay(const RunningRelay& relay, const char* platform, const QString& state) {
    HttpRequest request;
    request.url = relay.url("/") + platform + "/poll?state=" + QUrl::toPercentEncoding(state);
    // The poll route needs the relay's bearer token; the callback route is called without one.
    request.header("Authorization", QByteArray("Bearer ") + RunningRelay::token);
    // A body that is not a JSON object gives an empty object, so a lookup such as
    // `value("pending")` then reads as false.
    return QJsonDocument::fromJson(HttpClient().send(request).body).object();
}

// `codeOrError` is the code, or `error: ` plus a described error's text, or `failure: ` plus
// `what()` of any other exception; `requests` counts the GETs the fake relay has recorded on the
// polled route.
struct PollOutcome {
    QString codeOrError;
    std::size_t requests = 0;
};

}  // namespace

class MetaSignInTest : public ::testing::Test {
protected:
    // Keeps the world's Graph and app settings but sends relay traffic to `fakeRelay`, whose poll
    // replies each test scripts.
    MetaEndpoints endpointsWithFakeRelay() {
        MetaEndpoints endpoints = world.endpoints();
        endpoints.relayUrl = QString::fromLatin1(fakeRelay.base());
        return endpoints;
    }

    // Runs the relay poll on a backend's sign-in task, against the fake relay.
    PollOutcome poll(const MetaSignInProfile& profile, const char* route) {
        // The task polls with the fixed state `S-1`, which the poll-request test later finds in
        // the request target.
        const MetaSignIn signIn(profile, endpointsWithFakeRelay());
        BackendFrame frame(BackendProfile::of(profile.platform), world.pauses.waits());
        std::promise<QString> outcome;
        // The prefixes keep described (user-facing) errors apart from other failures, so each case
        // can assert which kind ended the poll.
        frame.startSignIn([&](const TaskContext& task) {
            try {
                outcome.set_value(signIn.waitForCode(task, RequestSender(http, &task), QStringLiteral("S-1")));
            } catch (const DescribedError& error) {
                outcome.set_value(QStringLiteral("error: ") + *error.errorDescription());
            } catch (const std::exception& error) {
                outcome.set_value(QStringLiteral("failure: ") + QString::fromUtf8(error.what()));
            }
        });
        auto result = outcome.get_future();
        // The 20-second limit is far longer than any run needs, because the recorded pauses do not
        // actually wait.
        EXPECT_EQ(result.wait_for(20s), std::future_status::ready);
        // The count covers every request since the fixture was built, so callers that poll the
        // same route twice clear the fake relay's requests between runs.
        return {result.get(), fakeRelay.requests("GET", route).size()};
    }

    MetaWorld world;
    FakeServer fakeRelay;
    HttpClient http;
};

// The fixed prefixes pin the order of the query items: client id, redirect to the relay's platform
// callback, comma-joined scopes, response type, then the state.
TEST_F(MetaSignInTest, DialogAddressesCarryTheItemsInOrder) {
    world.pauses.hold();
    NativeFacebookBackend facebook(world.keychain, world.pauses.waits(), world.settings());
    NativeInstagramBackend instagram(world.keychain, world.pauses.waits(), world.settings(), world.preferences);
    const QByteArray relay = QUrl::toPercentEncoding(world.relay.base());
    const std::pair<QUrl, QByteArray> cases[] = {
        {*facebook.oauthURL(), "https://www.facebook.com/dialog/oauth?client_id=123456789012345&redirect_uri=" + relay +
                                   "%2Ffb%2Fcallback&scope=pages_show_list%2Cpages_read_engagement%2Cpages_manage_posts"
                                   "&response_type=code&state="},
        {instagram.oauthURL(),
         "https://www.facebook.com/dialog/oauth?client_id=123456789012345&redirect_uri=" + relay +
             "%2Fig%2Fcallback&scope=instagram_basic%2Cinstagram_content_publish%2Cpages_show_list"
             "%2Cpages_read_engagement%2Cbusiness_management%2Cpages_manage_posts&response_type=code&state="},
    };
    for (const auto& [url, prefix] : cases) {
        const QByteArray text = url.toEncoded();
        EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
        // The state must be an upper-case UUID, and nothing in the dialog address follows it.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                        .match(stateOf(url))
                        .hasMatch());
    }
    // Keeps the Instagram backend's own scope constant equal to the scopes in the shared sign-in
    // profile.
    EXPECT_EQ(NativeInstagramBackend::oauthScopes, QString::fromLatin1(MetaSignInProfile::instagram().scopes));
    world.pauses.release();
}

TEST_F(MetaSignInTest, MissingDeploymentValuesFailAtOnceWithASentence) {
    DeploymentSettings settings = world.settings();
    settings.metaAppSecret.clear();
    NativeFacebookBackend facebook(world.keychain, world.pauses.waits(), settings);
    // The error sentence names both the config key and the environment variable, so a user can fix
    // either one.
    EXPECT_EQ(textOf<FacebookError>([&] { facebook.oauthURL(); }),
              QStringLiteral("Facebook API error: The Meta app secret is not set in the deployment settings "
                             "(meta/appSecret in deployment.conf or VELLOMAR_META_APP_SECRET)."));
    settings = world.settings();
    settings.relayToken.clear();
    NativeInstagramBackend instagram(world.keychain, world.pauses.waits(), settings, world.preferences);
    EXPECT_THROW(instagram.oauthURL(), InstagramError);
    // No pause was recorded, so both failures happen before any poll wait begins.
    EXPECT_TRUE(world.pauses.durations().empty());
}

TEST_F(MetaSignInTest, PollsEveryThreeSecondsUpToAHundredTimes) {
    // Ninety-nine 404 replies and then a code: a 404 is treated as "not yet" and polling goes on,
    // so the code is found on request 100.
    std::vector<FakeReply> waiting(99, FakeReply::error(404));
    waiting.push_back(FakeReply::json(R"({"code":"AQ-1"})"));
    fakeRelay.replySequence("GET", "/fb/poll", waiting);
    std::vector<FakeReply> pending(99, FakeReply::json(R"({"pending":true})"));
    // A final reply with an empty code and `pending:false` ends the poll with an empty string, not
    // an error.
    pending.push_back(FakeReply::json(R"({"code":"","pending":false})"));
    fakeRelay.replySequence("GET", "/ig/poll", pending);

    const PollOutcome found = poll(MetaSignInProfile::facebook(), "/fb/poll");
    EXPECT_EQ(found.codeOrError, QStringLiteral("AQ-1"));
    EXPECT_EQ(found.requests, 100u);
    const PollOutcome empty = poll(MetaSignInProfile::instagram(), "/ig/poll");
    EXPECT_EQ(empty.codeOrError, QString());
    EXPECT_EQ(empty.requests, 100u);

    const auto request = fakeRelay.requests("GET", "/fb/poll").front();
    EXPECT_EQ(request.target, "/fb/poll?state=S-1");
    EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + RunningRelay::token);
    const auto pauses = world.pauses.durations();
    // Each run records one pause per request, 100 for Facebook and 100 for Instagram, and the
    // first pause is already three seconds long.
    EXPECT_EQ(pauses.size(), 200u);
    EXPECT_EQ(pauses.front(), 3000ms);
}

TEST_F(MetaSignInTest, EndsOnTimeOutOrAnUnreadableAnswer) {
    // Each case gives the reply that is repeated on every poll, the expected outcome text, and the
    // number of requests made before the poll stops.
    const struct {
        FakeReply reply;
        const char* outcome;
        std::size_t requests;
    } cases[] = {
        {FakeReply::json(R"({"pending":true})"),
         "error: Authentication timed out. Complete sign-in in the browser and try again.", 100},
        {FakeReply::json("[1]"), "failure: The answer could not be read: it is not a JSON object", 1},
        {FakeReply::json(R"({"pending":"yes"})"),
         "failure: The answer could not be read: \"pending\" is not a truth value", 1},
        {FakeReply::malformedJson(), "failure: The answer could not be read: it is not valid JSON", 1},
    };
    for (const auto& [reply, outcome, requests] : cases) {
        // The fixture counts every request ever made on `/fb/poll`, so clearing keeps each case's
        // count to its own run.
        fakeRelay.clearRequests();
        fakeRelay.reply("GET", "/fb/poll", reply);
        const PollOutcome result = poll(MetaSignInProfile::facebook(), "/fb/poll");
        EXPECT_EQ(result.codeOrError, QString::fromUtf8(outcome));
        EXPECT_EQ(result.requests, requests) << outcome;
    }
}

TEST_F(MetaSignInTest, ExchangesTheCodeWithEachPlatformsRequest) {
    world.graph.reply("POST", "/v25.0/oauth/access_token", FakeReply::json(R"({"access_token":"fb-short"})"));
    world.graph.reply("GET", "/v25.0/oauth/access_token", FakeReply::json(R"({"access_token":"ig-short","x":1})"));
    const RequestSender sender(http);
    // The relay base is percent-encoded so it matches how it appears inside `redirect_uri` in the
    // recorded targets.
    const QString redirect = QString::fromLatin1(QUrl::toPercentEncoding(world.relay.base()));
    const std::string relay = redirect.toStdString();

    EXPECT_EQ(
        MetaSignIn(MetaSignInProfile::facebook(), world.endpoints()).exchangeCode(sender, QStringLiteral("A+b/c")),
        QStringLiteral("fb-short"));
    EXPECT_EQ(MetaSignIn(MetaSignInProfile::instagram(), world.endpoints()).exchangeCode(sender, QStringLiteral("D")),
              QStringLiteral("ig-short"));
    const auto requests = world.graph.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    // Facebook posts with an empty body and carries every field in the query string, in the order
    // client id, secret, redirect, code.
    EXPECT_EQ(requests[0].bodySize, 0u);
    EXPECT_EQ(requests[0].target,
              "/v25.0/oauth/access_token?client_id=123456789012345&client_secret=" + std::string(appSecret) +
                  "&redirect_uri=" + relay + "%2Ffb%2Fcallback&code=A%2Bb%2Fc");
    EXPECT_EQ(requests[1].method, "GET");
    // Instagram uses a GET and a different field order, with the redirect placed before the
    // secret.
    EXPECT_EQ(requests[1].target, "/v25.0/oauth/access_token?client_id=123456789012345&redirect_uri=" + relay +
                                      "%2Fig%2Fcallback&client_secret=" + std::string(appSecret) + "&code=D");

    world.graph.reply("POST", "/v25.0/oauth/access_token", FakeReply::error(400));
    world.graph.reply("GET", "/v25.0/oauth/access_token", FakeReply::error(400));
    EXPECT_EQ(
        textOf<FacebookError>([&] {
            MetaSignIn(MetaSignInProfile::facebook(), world.endpoints()).exchangeCode(sender, QStringLiteral("x"));
        }),
        QStringLiteral("Facebook API error: Token exchange failed (400)"));
    EXPECT_EQ(
        textOf<InstagramError>([&] {
            MetaSignIn(MetaSignInProfile::instagram(), world.endpoints()).exchangeCode(sender, QStringLiteral("x"));
        }),
        QStringLiteral("Instagram API error: Token exchange failed"));
}

TEST_F(MetaSignInTest, FacebookSignInThroughTheRelayStoresTheLongLivedTokenAndThePage) {
    // The POST answers the code exchange and the GET answers the long-lived exchange, so each
    // stored token shows which request produced it.
    world.graph.reply("POST", "/v25.0/oauth/access_token", FakeReply::json(R"({"access_token":"short"})"));
    world.graph.reply("GET", "/v25.0/oauth/access_token", FakeReply::json(R"({"access_token":"long"})"));
    world.graph.reply("GET", "/v25.0/me/accounts",
                      FakeReply::json(R"({"data":[{"id":"111","name":"Page","access_token":"page-token"}]})"));
    world.pauses.hold();
    NativeFacebookBackend facebook(world.keychain, world.pauses.waits(), world.settings());
    // Opening the dialog starts the backend's sign-in, which then polls the real relay for this
    // state.
    const QString state = stateOf(*facebook.oauthURL());
    completeInBrowser(world.relay, "fb", state, QStringLiteral("AQ-code"));
    world.pauses.release();

    // The test waits for the page name to appear before it checks the other stored values.
    ASSERT_TRUE(eventually([&] { return world.keychain.load(KeychainKey::fbPageName).has_value(); }));
    EXPECT_EQ(world.keychain.load(KeychainKey::fbAccessToken), QStringLiteral("long"));
    EXPECT_EQ(world.keychain.load(KeychainKey::fbPageId), QStringLiteral("111"));
    EXPECT_EQ(world.keychain.load(KeychainKey::fbPageToken), QStringLiteral("page-token"));
    EXPECT_TRUE(facebook.isConfigured());
    const auto exchanges = world.graph.requests("GET", "/v25.0/oauth/access_token");
    ASSERT_EQ(exchanges.size(), 1u);
    // The long-lived exchange sends the short token as `fb_exchange_token` with
    // `grant_type=fb_exchange_token`.
    EXPECT_EQ(exchanges[0].target,
              "/v25.0/oauth/access_token?grant_type=fb_exchange_token&client_id=123456789012345"
              "&client_secret=" +
                  std::string(appSecret) + "&fb_exchange_token=short");
    EXPECT_EQ(world.graph.requests("GET", "/v25.0/me/accounts").at(0).queryValue("access_token"), "long");
    // The relay hands a code out once.
    EXPECT_TRUE(pollRelay(world.relay, "fb", state).value(QStringLiteral("pending")).toBool());
}

TEST_F(MetaSignInTest, InstagramSignInStoresBothTokensAndSearchesWithTheShortOne) {
    // Both Instagram exchanges use the same GET route, so the reply is picked by whether
    // `grant_type` is present: with it the reply is the long token, without it the short one.
    world.graph.on("GET", "/v25.0/oauth/access_token", [](const RecordedRequest& request) {
        return request.hasQuery("grant_type") ? FakeReply::json(R"({"access_token":"long"})")
                                              : FakeReply::json(R"({"access_token":"short"})");
    });
    world.graph.reply("GET", "/v25.0/me/accounts", FakeReply::json(R"({"data":[{"id":"10","access_token":"P"}]})"));
    world.graph.reply("GET", "/v25.0/10", FakeReply::json(R"({"instagram_business_account":{"id":"178"}})"));
    world.pauses.hold();
    NativeInstagramBackend instagram(world.keychain, world.pauses.waits(), world.settings(), world.preferences);
    completeInBrowser(world.relay, "ig", stateOf(instagram.oauthURL()), QStringLiteral("AQ"));
    world.pauses.release();

    ASSERT_TRUE(eventually([&] { return world.keychain.load(KeychainKey::igBusinessId).has_value(); }));
    EXPECT_EQ(world.keychain.load(KeychainKey::igBusinessId), QStringLiteral("178"));
    EXPECT_EQ(world.keychain.load(KeychainKey::igAccessToken), QStringLiteral("long"));
    // The page search uses the short token even though the long one is stored, and the page lookup
    // uses that page's own token `P`.
    EXPECT_EQ(world.graph.requests("GET", "/v25.0/me/accounts").at(0).queryValue("access_token"), "short");
    EXPECT_EQ(world.graph.requests("GET", "/v25.0/10").at(0).queryValue("access_token"), "P");
    EXPECT_TRUE(instagram.isConfigured());
}

TEST_F(MetaSignInTest, ACallbackWithoutACodeEndsTheSignInAtItsNextPoll) {
    NativeFacebookBackend facebook(world.keychain, world.pauses.waits(), world.settings());
    NativeInstagramBackend instagram(world.keychain, world.pauses.waits(), world.settings(), world.preferences);
    const struct {
        const char* platform;
        std::function<QUrl()> start;
        std::function<SignInOutcome()> outcome;
    } platforms[] = {
        {"fb", [&] { return *facebook.oauthURL(); }, [&] { return facebook.signInOutcome(); }},
        {"ig", [&] { return instagram.oauthURL(); }, [&] { return instagram.signInOutcome(); }},
    };
    const struct {
        const char* query;
        QString error;
    } callbacks[] = {
        // What Meta sends the browser back with when the user says no.
        {"error=access_denied&error_reason=user_denied&error_description=Permissions+error",
         QStringLiteral("sign-in was cancelled in the browser.")},
        // Meta's other failure form, without an `error`.
        {"error_code=1349048&error_message=Can%27t+load+URL",
         QStringLiteral("OAuth callback did not contain an authorisation code.")},
    };
    for (const auto& platform : platforms) {
        for (const auto& callback : callbacks) {
            world.pauses.hold();
            const std::size_t pausesBefore = world.pauses.durations().size();
            const QString state = stateOf(platform.start());
            // Sends the callback only after the sign-in has entered its first pause, so the
            // callback lands during a wait and not before the first poll.
            ASSERT_TRUE(world.pauses.waitForPauses(pausesBefore + 1));
            HttpRequest request;
            request.url = world.relay.url("/") + platform.platform + "/callback?" + callback.query +
                          "&state=" + QUrl::toPercentEncoding(state);
            ASSERT_EQ(HttpClient().send(request).status, 200);
            world.pauses.release();

            // The outcome is read through the backend's `signInOutcome`, since the failure happens
            // on the sign-in task after `release`.
            ASSERT_TRUE(eventually([&] { return platform.outcome().state == SignInOutcome::State::failed; }))
                << platform.platform << ' ' << callback.query;
            EXPECT_EQ(platform.outcome().error, callback.error);
            // Exactly one more pause shows that the sign-in ended at its next poll and did not
            // wait for the time-out.
            EXPECT_EQ(world.pauses.durations().size(), pausesBefore + 1) << "one poll, not a wait for the time-out";
        }
    }
    // Neither refusal led to a Graph request or a stored item.
    EXPECT_TRUE(world.graph.requests().empty());
    EXPECT_EQ(world.store->itemCount(), 0);
}

TEST_F(MetaSignInTest, ANewSignInReplacesTheWaitingOne) {
    world.graph.reply("POST", "/v25.0/oauth/access_token", FakeReply::json(R"({"access_token":"short"})"));
    // The long-lived exchange is refused with a 400 so that the test can also show the short token
    // being kept.
    world.graph.reply("GET", "/v25.0/oauth/access_token", FakeReply::error(400));
    world.graph.reply("GET", "/v25.0/me/accounts",
                      FakeReply::json(R"({"data":[{"id":"111","name":"Page","access_token":"page-token"}]})"));
    world.pauses.hold();
    NativeFacebookBackend facebook(world.keychain, world.pauses.waits(), world.settings());
    const QString first = stateOf(*facebook.oauthURL());
    // A second dialog for the same backend replaces the first sign-in, which then stops polling.
    const QString second = stateOf(*facebook.oauthURL());
    completeInBrowser(world.relay, "fb", first, QStringLiteral("code-1"));
    completeInBrowser(world.relay, "fb", second, QStringLiteral("code-2"));
    world.pauses.release();

    ASSERT_TRUE(eventually([&] { return world.keychain.load(KeychainKey::fbPageName).has_value(); }));
    const auto exchanges = world.graph.requests("POST", "/v25.0/oauth/access_token");
    ASSERT_EQ(exchanges.size(), 1u);
    // Only the second state's code was exchanged.
    EXPECT_EQ(exchanges[0].queryValue("code"), "code-2");
    // A refused long-lived exchange leaves the short-lived token in use.
    EXPECT_EQ(world.keychain.load(KeychainKey::fbAccessToken), QStringLiteral("short"));
    // The first state's code is still on the relay, so the replaced sign-in never polled again
    // after the second one started.
    EXPECT_EQ(pollRelay(world.relay, "fb", first).value(QStringLiteral("code")).toString(), QStringLiteral("code-1"));
}

TEST_F(MetaSignInTest, ADisconnectWhileWaitingEndsTheSignIn) {
    world.pauses.hold();
    {
        NativeInstagramBackend instagram(world.keychain, world.pauses.waits(), world.settings(), world.preferences);
        const QString state = stateOf(instagram.oauthURL());
        // Waits until the sign-in is inside its first pause, then delivers the code and cancels
        // before that pause ends.
        ASSERT_TRUE(world.pauses.waitForPauses(1));
        completeInBrowser(world.relay, "ig", state, QStringLiteral("late"));
        instagram.cancelSignIn();
        world.pauses.release();
        // The relay still holds `late`, so the cancelled task did not poll after its pause was
        // released.
        EXPECT_EQ(pollRelay(world.relay, "ig", state).value(QStringLiteral("code")).toString(), QStringLiteral("late"));
    }
    // Checked after the scope closes and the backend is destroyed: the late code led to no token
    // exchange and nothing was stored.
    EXPECT_TRUE(world.graph.requests().empty());
    EXPECT_EQ(world.store->itemCount(), 0);
}
