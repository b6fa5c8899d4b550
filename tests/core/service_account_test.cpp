/*
 * Tests the platform services against strict gmock backends and an in-memory keychain, plus local
 * HTTP servers for the Instagram token check. Service calls return QFutures, and the tests wait on
 * them with settled before reading results or state. The tests cover platform lookup, the
 * configured flag and its change signal, and the order of disconnect steps. They also cover the
 * Facebook connect flow, pass-through of account operations, the two-host token check, and
 * dropping an answer that arrives after its service is gone.
 */
#include "core/errors/facebook_error.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/platform_services.h"
#include "core/services/youtube_service.h"
#include "fake_backends.h"
#include "fakes/dropping_server.h"
#include "fakes/local_server.h"
#include "platform/secrets/memory_secret_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <future>

using namespace vellomar;
using namespace vellomar::testing;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::StrictMock;
using ::testing::Throw;

namespace {

// A sign-in address the fake backends hand back; tests only compare it for equality.
const QUrl signInAddress(QStringLiteral("https://www.facebook.com/v25.0/dialog/oauth?state=s"));

// All four services share one keychain but each has its own StrictMock backend, so any backend
// call a test did not expect fails that test.
class ServiceAccount : public ::testing::Test {
protected:
    // Writes a distinct non-empty value per key, so each item is present and tests need not care
    // what it holds.
    void store(const QList<KeychainKey>& keys) {
        for (const KeychainKey key : keys) {
            keychain.save(QStringLiteral("value-of-") + rawValue(key), key);
        }
    }

    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    KeychainManager keychain{secrets};
    std::shared_ptr<StrictMock<FakeFacebookBackend>> facebookBackend =
        std::make_shared<StrictMock<FakeFacebookBackend>>();
    std::shared_ptr<StrictMock<FakeInstagramBackend>> instagramBackend =
        std::make_shared<StrictMock<FakeInstagramBackend>>();
    std::shared_ptr<StrictMock<FakeLinkedInBackend>> linkedInBackend =
        std::make_shared<StrictMock<FakeLinkedInBackend>>();
    std::shared_ptr<StrictMock<FakeYouTubeBackend>> youTubeBackend = std::make_shared<StrictMock<FakeYouTubeBackend>>();
    FacebookService facebook{facebookBackend, keychain};
    InstagramService instagram{instagramBackend, DeploymentSettings{}, keychain};
    LinkedInService linkedIn{linkedInBackend, keychain};
    YouTubeService youTube{youTubeBackend, keychain};
};

// forPlatform gives a service exactly where hasService is true, each reporting its own platform;
// all() keeps construction order, and a default PlatformServices holds none.
TEST_F(ServiceAccount, EachPlatformWithAServiceReachesItsOwn) {
    const PlatformServices services{&facebook, &instagram, &linkedIn, &youTube};
    for (const Platform platform : allPlatforms()) {
        const PlatformService* service = services.forPlatform(platform);
        EXPECT_EQ(service != nullptr, hasService(platform)) << rawValue(platform).toStdString();
        if (service) {
            EXPECT_EQ(service->platform(), platform);
        }
    }
    EXPECT_EQ(services.all(), (QList<PlatformService*>{&facebook, &instagram, &linkedIn, &youTube}));
    EXPECT_EQ(PlatformServices{}.all(), QList<PlatformService*>());
}

// Each row builds its own store, keychain, backends and services, so stored items and mock
// expectations never leak between rows.
TEST_F(ServiceAccount, ConfiguredMeansWhatEachPlatformSays) {
    // notAsked means the backend must not be consulted; fails means isConfigured throws.
    enum class Answer { notAsked, yes, no, fails };
    struct Case {
        Platform platform;
        QList<KeychainKey> stored;
        Answer backend;
        bool configured;
    };
    const Case cases[] = {
        {Platform::instagram, {KeychainKey::igAccessToken}, Answer::notAsked, false},
        {Platform::instagram, {KeychainKey::igBusinessId}, Answer::notAsked, false},
        {Platform::instagram, {KeychainKey::igAccessToken, KeychainKey::igBusinessId}, Answer::notAsked, true},
        {Platform::facebook, {}, Answer::no, false},
        {Platform::facebook, {}, Answer::yes, true},
        {Platform::linkedin, {}, Answer::yes, true},
        {Platform::linkedin, {}, Answer::fails, false},  // a refused token renewal
        {Platform::youtube, {}, Answer::yes, true},
        {Platform::youtube, {}, Answer::fails, false},
    };
    for (const Case& c : cases) {
        std::shared_ptr<MemorySecretStore> caseSecrets = std::make_shared<MemorySecretStore>();
        KeychainManager caseKeychain(caseSecrets);
        for (const KeychainKey key : c.stored) {
            caseKeychain.save(QStringLiteral("x"), key);
        }
        auto fb = std::make_shared<StrictMock<FakeFacebookBackend>>();
        auto ig = std::make_shared<StrictMock<FakeInstagramBackend>>();
        auto li = std::make_shared<StrictMock<FakeLinkedInBackend>>();
        auto yt = std::make_shared<StrictMock<FakeYouTubeBackend>>();
        FacebookService facebookService(fb, caseKeychain);
        InstagramService instagramService(ig, DeploymentSettings{}, caseKeychain);
        LinkedInService linkedInService(li, caseKeychain);
        YouTubeService youTubeService(yt, caseKeychain);
        // Each asked backend expects exactly two isConfigured calls, one per refreshConfigured, so
        // the second refresh must ask again instead of reusing the first answer. A throwing
        // backend must leave the service not configured.
        const auto answer = [&](auto& mock) {
            if (c.backend == Answer::fails) {
                EXPECT_CALL(mock, isConfigured()).Times(2).WillRepeatedly(Throw(std::runtime_error("refresh refused")));
            } else {
                EXPECT_CALL(mock, isConfigured()).Times(2).WillRepeatedly(Return(c.backend == Answer::yes));
            }
        };
        // Instagram decides from the keychain alone, configured only when both its token and
        // business id are stored. Because its backend is a StrictMock with no expectation, any
        // backend call would fail the row.
        PlatformService* service = &instagramService;  // asks no backend
        switch (c.platform) {
        case Platform::facebook:
            // The comma operator sets the backend's expectations and then selects the service
            // under test.
            answer(*fb), service = &facebookService;
            break;
        case Platform::linkedin:
            answer(*li), service = &linkedInService;
            break;
        case Platform::youtube:
            answer(*yt), service = &youTubeService;
            break;
        default:
            break;
        }
        int changes = 0;
        // For rows expected false the count must stay 0 across both refreshes, and for rows
        // expected true it must reach exactly 1, so the flag starts out false and an unchanged
        // answer is not signalled again.
        QObject::connect(service, &PlatformService::configuredChanged, [&] { ++changes; });
        settled(service->refreshConfigured());
        settled(service->refreshConfigured());
        EXPECT_EQ(service->configured(), c.configured) << rawValue(c.platform).toStdString();
        EXPECT_EQ(changes, c.configured ? 1 : 0) << "an equal answer is not announced again";
    }
}

// connectedPageName is read from the fbPageName item at refresh time, so a name saved afterwards
// appears only after the next refresh, and two refreshes with the same name signal once.
TEST_F(ServiceAccount, FacebookShowsTheStoredPageName) {
    EXPECT_CALL(*facebookBackend, isConfigured()).WillRepeatedly(Return(true));
    settled(facebook.refreshConfigured());
    EXPECT_TRUE(facebook.configured());
    EXPECT_EQ(facebook.connectedPageName(), std::nullopt);

    int changes = 0;
    QObject::connect(&facebook, &FacebookService::connectedPageNameChanged, [&] { ++changes; });
    keychain.save(QStringLiteral("My Page"), KeychainKey::fbPageName);
    settled(facebook.refreshConfigured());
    settled(facebook.refreshConfigured());
    EXPECT_EQ(facebook.connectedPageName(), QStringLiteral("My Page"));
    EXPECT_EQ(changes, 1);
}

// For each platform disconnect first asks the backend to end its sign-in, then deletes that
// platform's items in the listed order even though ending the sign-in throws. Facebook and YouTube
// then ask the backend for their configured state again.
TEST_F(ServiceAccount, DisconnectDeletesItsItemsInOrderAfterEndingASignIn) {
    struct Case {
        Platform platform;
        QList<KeychainKey> deleted;
    };
    using enum KeychainKey;
    const Case cases[] = {
        {Platform::facebook, {fbAccessToken, fbPageToken, fbPageName, fbPageId}},
        {Platform::instagram, {igAccessToken, igBusinessId}},
        {Platform::youtube, {ytAccessToken, ytRefreshToken, ytTokenExpiry}},
        {Platform::linkedin, {}},  // the backend deletes its own
    };
    for (const Case& c : cases) {
        std::shared_ptr<MemorySecretStore> caseSecrets = std::make_shared<MemorySecretStore>();
        KeychainManager caseKeychain(caseSecrets);
        for (const KeychainKey key : allKeychainKeys()) {
            caseKeychain.save(QStringLiteral("x"), key);
        }
        auto fb = std::make_shared<StrictMock<FakeFacebookBackend>>();
        auto ig = std::make_shared<StrictMock<FakeInstagramBackend>>();
        auto li = std::make_shared<StrictMock<FakeLinkedInBackend>>();
        auto yt = std::make_shared<StrictMock<FakeYouTubeBackend>>();
        FacebookService facebookService(fb, caseKeychain);
        InstagramService instagramService(ig, DeploymentSettings{}, caseKeychain);
        LinkedInService linkedInService(li, caseKeychain);
        YouTubeService youTubeService(yt, caseKeychain);
        // Stays -1 unless endSignIn ran; endSignIn records how many removals came before it, which
        // must be zero.
        std::atomic<int> deletedBeforeSignInEnded{-1};
        // Ending the sign-in fails here: the items go all the same.
        const auto endSignIn = [&] {
            deletedBeforeSignInEnded = static_cast<int>(caseSecrets->removedAccounts().size());
            throw std::runtime_error("no sign-in");
        };
        ::testing::Sequence order;
        QFuture<void> done;
        switch (c.platform) {
        case Platform::facebook:
            EXPECT_CALL(*fb, cancelSignIn()).InSequence(order).WillOnce(Invoke(endSignIn));
            EXPECT_CALL(*fb, isConfigured()).InSequence(order).WillOnce(Return(false));
            done = facebookService.disconnect();
            break;
        case Platform::instagram:
            // Instagram sets no isConfigured expectation, so its disconnect must not ask the
            // backend, matching its keychain-only configured state.
            EXPECT_CALL(*ig, cancelSignIn()).WillOnce(Invoke(endSignIn));
            done = instagramService.disconnect();
            break;
        case Platform::youtube:
            EXPECT_CALL(*yt, cancelSignIn()).InSequence(order).WillOnce(Invoke(endSignIn));
            EXPECT_CALL(*yt, isConfigured()).InSequence(order).WillOnce(Return(false));
            done = youTubeService.disconnect();
            break;
        default:
            // LinkedIn calls the backend's disconnect instead of cancelSignIn, and the service
            // deletes no items itself.
            EXPECT_CALL(*li, disconnect()).InSequence(order).WillOnce(Invoke(endSignIn));
            EXPECT_CALL(*li, isConfigured()).InSequence(order).WillOnce(Return(false));
            done = linkedInService.disconnect();
            break;
        }
        settled(done);
        EXPECT_EQ(deletedBeforeSignInEnded, 0) << rawValue(c.platform).toStdString();
        QStringList expected;
        for (const KeychainKey key : c.deleted) {
            expected << rawValue(key);
        }
        // Joined into strings so a mismatch shows the whole order at once.
        EXPECT_EQ(caseSecrets->removedAccounts().join(u' ').toStdString(), expected.join(u' ').toStdString());
        // Right after disconnect Instagram reads as unconfigured, with a missing token status and
        // an empty message.
        if (c.platform == Platform::instagram) {
            EXPECT_FALSE(instagramService.configured());
            EXPECT_EQ(instagramService.tokenInfo().status, TokenStatus::missing);
            EXPECT_EQ(instagramService.tokenInfo().message, QString());
            // The Facebook tokens stay, so Facebook still reads as connected.
            EXPECT_TRUE(caseKeychain.load(KeychainKey::fbPageToken).has_value());
            EXPECT_TRUE(caseKeychain.load(KeychainKey::fbPageId).has_value());
        }
    }
}

// connectFacebook yields nullopt when connected without a browser, or the address the user must
// open to sign in.
TEST_F(ServiceAccount, ConnectFacebookTriesTheInstagramSignInFirst) {
    // With a stored Instagram token and a Page found: connected, no browser.
    store({KeychainKey::igAccessToken});
    // With an Instagram token stored, setup is tried; when it succeeds and the backend reports
    // configured, the result is nullopt and configured turns true.
    EXPECT_CALL(*facebookBackend, setup());
    EXPECT_CALL(*facebookBackend, isConfigured()).WillOnce(Return(true));
    auto connected = settled(facebook.connectFacebook());
    EXPECT_EQ(connected.result(), std::nullopt);
    EXPECT_TRUE(facebook.configured());

    // The Page set-up fails: the browser sign-in address instead.
    EXPECT_CALL(*facebookBackend, setup()).WillOnce(Throw(FacebookError::noPages(QStringLiteral("No pages"))));
    EXPECT_CALL(*facebookBackend, oauthURL()).WillOnce(Return(signInAddress));
    EXPECT_EQ(settled(facebook.connectFacebook()).result(), std::optional<QUrl>(signInAddress));

    // Without an Instagram sign-in the set-up is never tried.
    keychain.save(QString(), KeychainKey::igAccessToken);
    EXPECT_CALL(*facebookBackend, oauthURL()).WillOnce(Return(signInAddress));
    EXPECT_EQ(settled(facebook.connectFacebook()).result(), std::optional<QUrl>(signInAddress));
}

// A backend that returns no address and one that throws apiError must both surface as
// FacebookError apiError; the empty case gets the message "OAuth not available".
TEST_F(ServiceAccount, FacebookSignInAddressFailuresReachTheTab) {
    struct Case {
        std::function<std::optional<QUrl>()> backend;
        const char* text;
    };
    const Case cases[] = {
        {[] { return std::nullopt; }, "Facebook API error: OAuth not available"},
        {[]() -> std::optional<QUrl> { throw FacebookError::apiError(QStringLiteral("Relay not configured")); },
         "Facebook API error: Relay not configured"},
    };
    for (const Case& c : cases) {
        // Expected twice per row because both connectFacebook and oauthURL reach the backend;
        // continueOn wraps oauthURL's result so both futures share one type and are checked the
        // same way.
        EXPECT_CALL(*facebookBackend, oauthURL()).Times(2).WillRepeatedly(Invoke(c.backend));
        for (QFuture<std::optional<QUrl>> future :
             {facebook.connectFacebook(), continueOn(&facebook, facebook.oauthURL(), [](QFuture<QUrl> f) {
                  return std::optional<QUrl>(f.result());
              })}) {
            settled(future);
            try {
                future.result();
                ADD_FAILURE() << "expected a failure";
            } catch (const FacebookError& error) {
                EXPECT_EQ(error.errorCase(), FacebookError::Case::apiError);
                EXPECT_EQ(error.errorDescription(), QString::fromUtf8(c.text));
            }
        }
    }
}

// The services pass results and exceptions through unchanged. instagram.oauthURL returns the
// backend's address, setup's FacebookError and YouTube startAuth's runtime_error rethrow from
// waitForFinished, and lastAuthError returns the backend's text.
TEST_F(ServiceAccount, AccountOperationsReachTheBackendUnchanged) {
    const QUrl instagramAddress(QStringLiteral("https://www.facebook.com/dialog/oauth?client_id=1"));
    EXPECT_CALL(*instagramBackend, oauthURL()).WillOnce(Return(instagramAddress));
    EXPECT_CALL(*instagramBackend, setup()).WillOnce(Throw(FacebookError::notConnected()));
    EXPECT_CALL(*linkedInBackend, startAuth());
    EXPECT_CALL(*linkedInBackend, lastAuthError()).WillOnce(Return(QStringLiteral("access_denied")));
    EXPECT_CALL(*youTubeBackend, startAuth()).WillOnce(Throw(std::runtime_error("port busy")));

    EXPECT_EQ(settled(instagram.oauthURL()).result(), instagramAddress);
    auto setup = settled(instagram.setup());
    EXPECT_THROW(setup.waitForFinished(), FacebookError);
    auto linkedInSignIn = settled(linkedIn.startAuth());
    EXPECT_NO_THROW(linkedInSignIn.waitForFinished());
    EXPECT_EQ(linkedIn.lastAuthError(), QStringLiteral("access_denied"));
    auto youTubeSignIn = settled(youTube.startAuth());
    EXPECT_THROW(youTubeSignIn.waitForFinished(), std::runtime_error);
}

// Two fake Graph hosts, each answering GET /me with what the test sets.
class InstagramTokenCheckTest : public ServiceAccount {
protected:
    // Both hosts refuse with Graph's error object by default; tests can change a host's answer
    // with answer.
    InstagramTokenCheckTest() {
        hosts.instagramGraphHost = QString::fromUtf8(instagramGraph.base());
        hosts.graphApiHost = QString::fromUtf8(graphApi.base());
        answer(instagramGraph, 400, R"({"error":{"message":"Invalid OAuth access token."}})");
        answer(graphApi, 400, R"({"error":{"message":"Invalid OAuth access token."}})");
    }

    // Every request to either host bumps the shared counter. The handler checks that only the id
    // field is asked for and that the token arrives with its reserved characters intact after
    // decoding.
    void answer(LocalServer& host, int status, std::string body) {
        host.server.Get("/me", [this, status, body](const httplib::Request& request, httplib::Response& response) {
            ++requests;
            EXPECT_EQ(request.get_param_value("fields"), "id");
            EXPECT_EQ(request.get_param_value("access_token"), "tok+en/=&1");
            response.status = status;
            response.set_content(body, "application/json");
        });
    }

    // Builds a new service from the current hosts each time, so host changes made before a call
    // take effect.
    TokenInfo check() {
        InstagramService service(instagramBackend, hosts, keychain);
        settled(service.refreshTokenInfo());
        return service.tokenInfo();
    }

    LocalServer instagramGraph;
    LocalServer graphApi;
    DeploymentSettings hosts;
    std::atomic<int> requests{0};
};

// Without a stored token the status is missing with an empty message, and no host is contacted.
TEST_F(InstagramTokenCheckTest, NoStoredTokenMeansMissingWithoutARequest) {
    const TokenInfo info = check();
    EXPECT_EQ(info.status, TokenStatus::missing);
    EXPECT_EQ(info.message, QString());
    EXPECT_EQ(requests, 0);
}

// Rows show that the Instagram host is asked first, and a JSON object body with an id key, even a
// null one, makes the token valid without asking the Graph host. Otherwise the Graph host is
// asked. The HTTP status is ignored, and HTML, a JSON array, an object without id or an empty body
// all count as refusals.
TEST_F(InstagramTokenCheckTest, EitherHostAcceptingMakesTheTokenValid) {
    keychain.save(QStringLiteral("tok+en/=&1"), KeychainKey::igAccessToken);
    const QString valid = QStringLiteral("Token valid");
    const QString expired = QStringLiteral("Token expired \u2014 reconnect in Settings");
    struct Case {
        int instagramStatus;
        const char* instagramBody;
        int graphStatus;
        const char* graphBody;
        TokenStatus status;
        int requests;
    };
    const Case cases[] = {
        {400, R"({"error":{"code":190}})", 200, R"({"id":"17841"})", TokenStatus::ok, 2},
        {200, R"({"id":"17841"})", 200, R"({"id":"1"})", TokenStatus::ok, 1},
        {500, R"({"id":null})", 400, "{}", TokenStatus::ok, 1},  // the status is not looked at
        {200, "<html>busy</html>", 200, R"(["id"])", TokenStatus::expired, 2},
        {200, R"({"name":"me"})", 200, "", TokenStatus::expired, 2},
    };
    for (const Case& c : cases) {
        // Fresh hosts per row, so handlers from earlier rows cannot answer.
        LocalServer igHost, graphHost;
        answer(igHost, c.instagramStatus, c.instagramBody);
        answer(graphHost, c.graphStatus, c.graphBody);
        hosts.instagramGraphHost = QString::fromUtf8(igHost.base());
        hosts.graphApiHost = QString::fromUtf8(graphHost.base());
        requests = 0;
        const TokenInfo info = check();
        EXPECT_EQ(info.status, c.status) << c.instagramBody << " / " << c.graphBody;
        EXPECT_EQ(info.message, c.status == TokenStatus::ok ? valid : expired);
        EXPECT_EQ(info.platform, Platform::instagram);
        EXPECT_FALSE(info.expiresAt.has_value());
        EXPECT_EQ(requests, c.requests);
    }
}

// One host is unreachable and the other is refused for being plain http on another machine; that
// refusal counts like a host rejecting the token, so the result is expired, and the message must
// not contain the token.
TEST_F(InstagramTokenCheckTest, UnreachableOrPlainHostsCountAsRefusals) {
    keychain.save(QStringLiteral("tok+en/=&1"), KeychainKey::igAccessToken);
    hosts.instagramGraphHost = QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort());
    // A plain-http host elsewhere than this machine never receives the token.
    hosts.graphApiHost = QStringLiteral("http://graph.example.invalid");
    const TokenInfo info = check();
    EXPECT_EQ(info.status, TokenStatus::expired);
    EXPECT_FALSE(info.message.contains(QStringLiteral("tok")));
}

// A warning that the token could not be checked is given only when neither host could be reached;
// a refusal from either host is enough for expired.
TEST_F(InstagramTokenCheckTest, OnlyATokenAHostRefusedIsExpiredNotOneNoHostCouldBeAskedAbout) {
    keychain.save(QStringLiteral("tok+en/=&1"), KeychainKey::igAccessToken);
    const QString offline = QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort());
    const QString refusing = QString::fromUtf8(graphApi.base());  // answers with Graph's error object
    const struct {
        QString instagramHost, graphHost;
        TokenStatus status;
        QString message;
    } cases[] = {
        {offline, offline, TokenStatus::warning, QStringLiteral("Token could not be checked \u2014 no connection")},
        {offline, refusing, TokenStatus::expired, QStringLiteral("Token expired \u2014 reconnect in Settings")},
        {refusing, offline, TokenStatus::expired, QStringLiteral("Token expired \u2014 reconnect in Settings")},
    };
    for (const auto& c : cases) {
        hosts.instagramGraphHost = c.instagramHost;
        hosts.graphApiHost = c.graphHost;
        const TokenInfo info = check();
        EXPECT_EQ(info.status, c.status) << c.instagramHost.toStdString() << " / " << c.graphHost.toStdString();
        EXPECT_EQ(info.message, c.message);
    }
}

// tokenInfoChanged fires on every check, even when the result is unchanged, unlike
// configuredChanged.
TEST_F(InstagramTokenCheckTest, EveryCheckIsAnnounced) {
    keychain.save(QStringLiteral("tok+en/=&1"), KeychainKey::igAccessToken);
    InstagramService service(instagramBackend, hosts, keychain);
    int announced = 0;
    QObject::connect(&service, &InstagramService::tokenInfoChanged, [&] { ++announced; });
    settled(service.refreshTokenInfo());
    settled(service.refreshTokenInfo());
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(service.tokenInfo().status, TokenStatus::expired);
}

}  // namespace

namespace {

// The service is destroyed while its backend call is still blocked; when that call later returns,
// the future must end cancelled and the late answer must not reach the destroyed service.
TEST(ServiceLifetime, AnAnswerArrivingAfterTheServiceIsGoneIsDropped) {
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    KeychainManager keychain(secrets);
    auto backend = std::make_shared<StrictMock<FakeYouTubeBackend>>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Blocks until release is set, which happens only after the service has gone out of scope.
    EXPECT_CALL(*backend, isConfigured()).WillOnce(Invoke([released] {
        released.wait();  // a token renewal still on its way
        return true;
    }));
    QFuture<void> refreshed;
    {
        YouTubeService youTube(backend, keychain);
        refreshed = youTube.refreshConfigured();
    }
    release.set_value();
    // Events are processed while waiting so the queued completion can run and mark the future
    // finished.
    EXPECT_TRUE(processEventsUntil([&] { return refreshed.isFinished(); }));
    EXPECT_TRUE(refreshed.isCanceled());
    // Waits for the pool thread still running the backend call, so it finishes before the test's
    // locals are destroyed.
    QThreadPool::globalInstance()->waitForDone();
}

}  // namespace
